// Bicubic (Catmull-Rom, a = -0.5) over 4 x 4 point-sampled texels.
// c0.x = texture width, c1.x = texture height; v0.xy = texture coordinate.
// The texture holds the picture at its top left, with its last column and
// row repeated beyond it, so taps past the picture's edge see the edge.
ps_3_0
dcl_texcoord v0.xy
def c2, -0.5, 0.5, 1, 0
def c3, -0.5, 1.5, -1.5, 0.5
def c4, 1, -2.5, 2, -0.5
def c5, -0.5, 0, 0.5, 0
def c6, 0, 1, 0, 0
def c7, -1, 0, 1, 2
dcl_2d s0
// r0.xy: position in texels of the sample, measured from texel centres
mul r0.x, v0.x, c0.x
mul r0.y, v0.y, c1.x
add r0.xy, r0, c2.x
// r1.xy: fraction; r0.xy: the texel at or left of / above the position
frc r1.xy, r0
add r0.xy, r0, -r1
// r2.xy: one texel in texture coordinates; r0.xy: centre of that texel
rcp r2.x, c0.x
rcp r2.y, c1.x
add r0.xy, r0, c2.y
mul r0.xy, r0, r2
// r3: the four weights across, r4: the four weights down (Horner's rule)
mad r3, c3, r1.x, c4
mad r3, r3, r1.x, c5
mad r3, r3, r1.x, c6
mad r4, c3, r1.y, c4
mad r4, r4, r1.y, c5
mad r4, r4, r1.y, c6
// r5: tap columns x-1 .. x+2, r6: tap rows y-1 .. y+2
mad r5, c7, r2.x, r0.x
mad r6, c7, r2.y, r0.y
mov r7, c2.w
// row -1
mov r8.y, r6.x
mov r8.x, r5.x
texld r9, r8, s0
mul r10, r9, r3.x
mov r8.x, r5.y
texld r9, r8, s0
mad r10, r9, r3.y, r10
mov r8.x, r5.z
texld r9, r8, s0
mad r10, r9, r3.z, r10
mov r8.x, r5.w
texld r9, r8, s0
mad r10, r9, r3.w, r10
mad r7, r10, r4.x, r7
// row 0
mov r8.y, r6.y
mov r8.x, r5.x
texld r9, r8, s0
mul r10, r9, r3.x
mov r8.x, r5.y
texld r9, r8, s0
mad r10, r9, r3.y, r10
mov r8.x, r5.z
texld r9, r8, s0
mad r10, r9, r3.z, r10
mov r8.x, r5.w
texld r9, r8, s0
mad r10, r9, r3.w, r10
mad r7, r10, r4.y, r7
// row 1
mov r8.y, r6.z
mov r8.x, r5.x
texld r9, r8, s0
mul r10, r9, r3.x
mov r8.x, r5.y
texld r9, r8, s0
mad r10, r9, r3.y, r10
mov r8.x, r5.z
texld r9, r8, s0
mad r10, r9, r3.z, r10
mov r8.x, r5.w
texld r9, r8, s0
mad r10, r9, r3.w, r10
mad r7, r10, r4.z, r7
// row 2
mov r8.y, r6.w
mov r8.x, r5.x
texld r9, r8, s0
mul r10, r9, r3.x
mov r8.x, r5.y
texld r9, r8, s0
mad r10, r9, r3.y, r10
mov r8.x, r5.z
texld r9, r8, s0
mad r10, r9, r3.z, r10
mov r8.x, r5.w
texld r9, r8, s0
mad r10, r9, r3.w, r10
mad r7, r10, r4.w, r7
mov oC0, r7
