#!/usr/bin/env python3
"""Builds the host's three compiled effects from the shader assembly beside
this script, without any Direct3D tool: a small assembler turns each .asm
file into shader tokens, a constant table naming the effect's parameters is
added as a comment, and the shaders are packed into the compiled effect
format (fx_2_0) that D3DXCreateEffect loads.

  2000  Lanczos-3, shader model 3.0  (quad_vs3.asm, lanczos3_ps3.asm)
  2001  bicubic,   shader model 3.0  (quad_vs3.asm, bicubic_ps3.asm)
  2002  bilinear,  shader model 2.0  (quad_vs2.asm, bilinear_ps2.asm)

Every effect has the technique "Tech" of one pass and the parameters
"g_wTex", "g_hTex" (texture size), "g_matWorld", "g_matView" and
"g_texture"; the pass binds "g_texture" to sampler 0 and sets its filters
and clamped addressing.

Usage: fxpack.py OUTDIR
  writes OUTDIR/effect2000.fxo .. effect2002.fxo, and OUTDIR/ShaderTokens.inc
  (each assembly text with the tokens the assembler made of it, before the
  constant table is added) for the test that compares them with
  D3DXAssembleShader.
"""
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# --- the assembler ----------------------------------------------------------

OPCODES = {
    "mov": (0x01, 1), "add": (0x02, 2), "mad": (0x04, 3), "mul": (0x05, 2),
    "rcp": (0x06, 1), "dp4": (0x09, 2), "min": (0x0A, 2), "max": (0x0B, 2),
    "frc": (0x13, 1), "sincos": (0x25, 1), "texld": (0x42, 2), "cmp": (0x58, 3),
}
OP_DCL, OP_DEF, OP_END, OP_COMMENT = 0x1F, 0x51, 0xFFFF, 0xFFFE
USAGES = {"position": 0, "texcoord": 5, "color": 10}
SAMPLER_2D = 2 << 27
# Register types; a type's bits 3 and 4 go to token bits 11 and 12.
REG_TEMP, REG_INPUT, REG_CONST, REG_TEXTURE = 0, 1, 2, 3
REG_RASTOUT, REG_OUTPUT, REG_COLOROUT, REG_SAMPLER = 4, 6, 8, 10


class AsmError(Exception):
    pass


def register(name, pixel):
    m = re.fullmatch(r"(oPos|oT|oC|[rvcsto])(\d*)", name)
    if not m:
        raise AsmError(f"unknown register {name}")
    kind, num = m.group(1), int(m.group(2) or 0)
    types = {"r": REG_TEMP, "v": REG_INPUT, "c": REG_CONST, "s": REG_SAMPLER,
             "t": REG_TEXTURE, "o": REG_OUTPUT, "oPos": REG_RASTOUT,
             "oT": REG_OUTPUT, "oC": REG_COLOROUT}
    return types[kind], num


def reg_bits(reg_type, num):
    return ((reg_type & 7) << 28) | (((reg_type >> 3) & 3) << 11) | (num & 0x7FF)


def mask_bits(mask):
    if not mask:
        return 0xF << 16
    bits = 0
    for ch in mask:
        bits |= 1 << "xyzw".index(ch)
    return bits << 16


def destination(text, pixel, saturate=False):
    name, _, mask = text.partition(".")
    reg_type, num = register(name, pixel)
    return 0x80000000 | reg_bits(reg_type, num) | mask_bits(mask) | ((1 << 20) if saturate else 0)


def source(text, pixel):
    negate = text.startswith("-")
    name, _, swizzle = text.lstrip("-").partition(".")
    reg_type, num = register(name, pixel)
    swizzle = swizzle or "xyzw"
    if any(ch not in "xyzw" for ch in swizzle) or len(swizzle) > 4:
        raise AsmError(f"bad swizzle in {text}")
    swizzle = swizzle + swizzle[-1] * (4 - len(swizzle))
    bits = sum("xyzw".index(ch) << (2 * i) for i, ch in enumerate(swizzle))
    return 0x80000000 | reg_bits(reg_type, num) | (bits << 16) | ((1 << 24) if negate else 0)


def float_bits(value):
    return struct.unpack("<I", struct.pack("<f", float(value)))[0]


def assemble(text):
    """The token stream of one shader, ending with the end token."""
    tokens = []
    pixel = None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("//")[0].strip()
        if not line:
            continue
        try:
            if pixel is None:
                m = re.fullmatch(r"(vs|ps)_([23])_0", line)
                if not m:
                    raise AsmError("expected a shader version")
                pixel = m.group(1) == "ps"
                tokens.append((0xFFFF0000 if pixel else 0xFFFE0000) | (int(m.group(2)) << 8))
                continue
            op, _, rest = line.partition(" ")
            args = [a.strip() for a in rest.split(",")] if rest.strip() else []
            if op.startswith("dcl"):
                kind = op[4:]
                if kind == "2d":
                    usage = 0x80000000 | SAMPLER_2D
                elif kind:
                    m = re.fullmatch(r"([a-z]+)(\d*)", kind)
                    if not m or m.group(1) not in USAGES:
                        raise AsmError(f"unknown declaration {op}")
                    usage = 0x80000000 | USAGES[m.group(1)] | (int(m.group(2) or 0) << 16)
                else:
                    usage = 0x80000000
                tokens += [OP_DCL | (2 << 24), usage, destination(args[0], pixel)]
            elif op == "def":
                if len(args) != 5:
                    raise AsmError("def takes a register and four values")
                tokens += [OP_DEF | (5 << 24), destination(args[0], pixel)]
                tokens += [float_bits(v) for v in args[1:]]
            else:
                saturate = op.endswith("_sat")
                name = op[:-4] if saturate else op
                if name not in OPCODES:
                    raise AsmError(f"unknown instruction {op}")
                opcode, sources = OPCODES[name]
                if len(args) != 1 + sources:
                    raise AsmError(f"{name} takes {sources} sources")
                tokens.append(opcode | ((1 + sources) << 24))
                tokens.append(destination(args[0], pixel, saturate))
                tokens += [source(a, pixel) for a in args[1:]]
        except (AsmError, ValueError, IndexError) as e:
            raise AsmError(f"line {number}: {raw.strip()}: {e}") from None
    if pixel is None:
        raise AsmError("empty shader")
    tokens.append(OP_END)
    return tokens


# --- the constant table -----------------------------------------------------

CLASS_SCALAR, CLASS_MATRIX_ROWS, CLASS_MATRIX_COLUMNS, CLASS_OBJECT = 0, 2, 3, 4
TYPE_INT, TYPE_FLOAT, TYPE_TEXTURE, TYPE_PIXELSHADER, TYPE_VERTEXSHADER = 2, 3, 5, 15, 16
REGSET_FLOAT4 = 2


def constant_table(version, target, constants):
    """A CTAB comment: constants are (name, first register, register count,
    class, rows, columns), all float registers."""
    header = 28
    infos = header
    types = infos + 20 * len(constants)
    strings = types + 16 * len(constants)
    text = bytearray()

    def string(s):
        offset = strings + len(text)
        text.extend(s.encode() + b"\0")
        return offset

    creator = string("Lumivex fxpack")
    target_offset = string(target)
    info_bytes = bytearray()
    type_bytes = bytearray()
    for i, (name, first, count, cls, rows, columns) in enumerate(constants):
        info_bytes += struct.pack("<IHHHHII", string(name), REGSET_FLOAT4, first, count, 0, types + 16 * i, 0)
        type_bytes += struct.pack("<HHHHHHI", cls, TYPE_FLOAT, rows, columns, 1, 0, 0)
    table = struct.pack("<7I", header, creator, version, len(constants), infos, 0, target_offset)
    table += info_bytes + type_bytes + text
    table += b"\0" * (-len(table) % 4)
    body = b"CTAB" + table
    words = len(body) // 4
    return [OP_COMMENT | (words << 16)] + list(struct.unpack(f"<{words}I", body))


VS_CONSTANTS = [("g_matWorld", 0, 4, CLASS_MATRIX_COLUMNS, 4, 4), ("g_matView", 4, 4, CLASS_MATRIX_COLUMNS, 4, 4)]
PS_CONSTANTS = [("g_wTex", 0, 1, CLASS_SCALAR, 1, 1), ("g_hTex", 1, 1, CLASS_SCALAR, 1, 1)]


def with_constants(tokens, constants):
    version = tokens[0]
    target = ("ps_" if version & 0x10000 else "vs_") + f"{(version >> 8) & 0xFF}_{version & 0xFF}"
    return [version] + constant_table(version, target, constants) + tokens[1:]


# --- the effect -------------------------------------------------------------

# Indexes into D3DX's table of effect states.
STATE_VERTEXSHADER, STATE_PIXELSHADER, STATE_TEXTURE = 146, 147, 164
STATE_ADDRESSU, STATE_ADDRESSV, STATE_MAGFILTER, STATE_MINFILTER, STATE_MIPFILTER = 165, 166, 169, 170, 171
FILTER_NONE, FILTER_POINT, FILTER_LINEAR, ADDRESS_CLAMP = 0, 1, 2, 3


class Effect:
    """Lays out an fx_2_0 effect: a data area (names, types, values) whose
    offsets the structures after it refer to, then the parameters, the one
    technique and the shader objects."""

    def __init__(self):
        self.data = bytearray()

    def put(self, raw):
        offset = len(self.data)
        self.data += raw + b"\0" * (-len(raw) % 4)
        return offset

    def name(self, s):
        raw = s.encode() + b"\0"
        return self.put(struct.pack("<I", len(raw)) + raw)

    def typedef(self, ptype, cls, name, rows=0, columns=0):
        fields = [ptype, cls, self.name(name) if name else self.put(struct.pack("<I", 0)), self.put(struct.pack("<I", 0)), 0]
        if cls != CLASS_OBJECT:
            fields += [rows, columns]
        return self.put(struct.pack(f"<{len(fields)}I", *fields))

    def value(self, fmt, *values):
        return self.put(struct.pack(fmt, *values))


def build_effect(vertex_tokens, pixel_tokens, filter_type):
    fx = Effect()
    objects = 1  # object 0 is never used
    parameters = []

    def parameter(ptype, cls, name, rows, columns, value_offset):
        parameters.append(struct.pack("<4I", fx.typedef(ptype, cls, name, rows, columns), value_offset, 0, 0))

    zero = fx.value("<16f", *([0.0] * 16))
    parameter(TYPE_FLOAT, CLASS_SCALAR, "g_wTex", 1, 1, zero)
    parameter(TYPE_FLOAT, CLASS_SCALAR, "g_hTex", 1, 1, zero)
    identity = fx.value("<16f", *[1.0 if i % 5 == 0 else 0.0 for i in range(16)])
    parameter(TYPE_FLOAT, CLASS_MATRIX_ROWS, "g_matWorld", 4, 4, identity)
    parameter(TYPE_FLOAT, CLASS_MATRIX_ROWS, "g_matView", 4, 4, identity)
    texture_id = objects
    objects += 1
    parameter(TYPE_TEXTURE, CLASS_OBJECT, "g_texture", 0, 0, fx.value("<I", texture_id))

    states = []
    resources = []

    def object_state(operation, ptype, payload, usage):
        nonlocal objects
        object_id = objects
        objects += 1
        states.append(struct.pack("<4I", operation, 0, fx.typedef(ptype, CLASS_OBJECT, None), fx.value("<I", object_id)))
        resources.append(struct.pack("<5I", 0, 0, 0, len(states) - 1, usage) + struct.pack("<I", len(payload))
                         + payload + b"\0" * (-len(payload) % 4))

    def int_state(operation, value):
        states.append(struct.pack("<4I", operation, 0, fx.typedef(TYPE_INT, CLASS_SCALAR, None, 1, 1), fx.value("<I", value)))

    object_state(STATE_VERTEXSHADER, TYPE_VERTEXSHADER, struct.pack(f"<{len(vertex_tokens)}I", *vertex_tokens), 0)
    object_state(STATE_PIXELSHADER, TYPE_PIXELSHADER, struct.pack(f"<{len(pixel_tokens)}I", *pixel_tokens), 0)
    # Usage 1: the state takes the value of the parameter named.
    object_state(STATE_TEXTURE, TYPE_TEXTURE, b"g_texture\0", 1)
    int_state(STATE_ADDRESSU, ADDRESS_CLAMP)
    int_state(STATE_ADDRESSV, ADDRESS_CLAMP)
    int_state(STATE_MINFILTER, filter_type)
    int_state(STATE_MAGFILTER, filter_type)
    int_state(STATE_MIPFILTER, FILTER_NONE)

    technique_name = fx.name("Tech")
    pass_name = fx.name("P0")
    body = struct.pack("<4I", len(parameters), 1, 0, objects) + b"".join(parameters)
    body += struct.pack("<3I", technique_name, 0, 1)
    body += struct.pack("<3I", pass_name, 0, len(states)) + b"".join(states)
    body += struct.pack("<2I", 0, len(resources)) + b"".join(resources)
    return struct.pack("<2I", 0xFEFF0901, len(fx.data)) + bytes(fx.data) + body


EFFECTS = [
    (2000, "quad_vs3.asm", "lanczos3_ps3.asm", FILTER_POINT),
    (2001, "quad_vs3.asm", "bicubic_ps3.asm", FILTER_POINT),
    (2002, "quad_vs2.asm", "bilinear_ps2.asm", FILTER_LINEAR),
]


def c_string(text):
    return "\n".join('    "' + line.replace("\\", "\\\\").replace('"', '\\"') + '\\n"' for line in text.splitlines())


def main(argv):
    if len(argv) != 2:
        print("usage: fxpack.py OUTDIR", file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    sources = {}
    for _, vs, ps, _ in EFFECTS:
        for name in (vs, ps):
            if name not in sources:
                with open(os.path.join(HERE, name)) as f:
                    text = f.read()
                sources[name] = (text, assemble(text))
    for number, vs, ps, filter_type in EFFECTS:
        blob = build_effect(with_constants(sources[vs][1], VS_CONSTANTS),
                            with_constants(sources[ps][1], PS_CONSTANTS), filter_type)
        with open(os.path.join(out, f"effect{number}.fxo"), "wb") as f:
            f.write(blob)
    with open(os.path.join(out, "ShaderTokens.inc"), "w") as f:
        f.write("// Made by resources/effects/fxpack.py: each shader's assembly and its tokens.\n")
        for name, (text, tokens) in sources.items():
            f.write("{\n  \"" + name + "\",\n" + c_string(text) + ",\n  {")
            f.write(", ".join(f"0x{t:08X}u" for t in tokens))
            f.write("}},\n")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except AsmError as e:
        print(f"fxpack: {e}", file=sys.stderr)
        sys.exit(1)
