// Lanczos-3 over 6 x 6 point-sampled texels, weights normalised.
// c0.x = texture width, c1.x = texture height; v0.xy = texture coordinate.
// The texture holds the picture at its top left, with its last column and
// row repeated beyond it, so taps past the picture's edge see the edge.
//
// For a tap k (-2 .. 3) at distance x = k - f, sin(pi x) sin(pi x / 3) is
// sin(pi f) (P[k] cos(pi f / 3) + Q[k] sin(pi f / 3)): two sincos per axis
// instead of twelve. The weight is that over x * x, with a small e added
// to both sides as e * pi^2 / 3 and e, which gives the limit at x = 0.
ps_3_0
dcl_texcoord v0.xy
def c2, -0.5, 0.5, 0, 0
def c3, 3.141592654, 1.047197551, 0.0001, 0.000328986813
def c4, 0.866025404, -0.866025404, 0, 0.866025404
def c5, -0.866025404, 0, 0, 0
def c6, -0.5, -0.5, 1, -0.5
def c7, -0.5, 1, 0, 0
def c8, -2, -1, 0, 1
def c9, 2, 3, 0, 0
def c10, 1, 1, 1, 1
dcl_2d s0
// r0.xy: position in texels of the sample, measured from texel centres
mul r0.x, v0.x, c0.x
mul r0.y, v0.y, c1.x
add r0.xy, r0, c2.x
// r1.xy: fraction f; r0.xy: the texel at or left of / above the position
frc r1.xy, r0
add r0.xy, r0, -r1
// r2.xy: one texel in texture coordinates; r0.xy: centre of that texel
rcp r2.x, c0.x
rcp r2.y, c1.x
add r0.xy, r0, c2.y
mul r0.xy, r0, r2
// weights across: taps -2 .. 1 in r12, taps 2 and 3 in r13.xy
mul r3.x, r1.x, c3.x
sincos r4.xy, r3.x
mul r3.y, r1.x, c3.y
sincos r5.xy, r3.y
mul r6, c6, r5.y
mad r6, c4, r5.x, r6
mul r7.xy, c7, r5.y
mad r7.xy, c5, r5.x, r7
mad r6, r6, r4.y, c3.w
mad r7.xy, r7, r4.y, c3.w
add r8, c8, -r1.x
mul r8, r8, r8
add r8, r8, c3.z
add r9.xy, c9, -r1.x
mul r9.xy, r9, r9
add r9.xy, r9, c3.z
rcp r10.x, r8.x
rcp r10.y, r8.y
rcp r10.z, r8.z
rcp r10.w, r8.w
rcp r11.x, r9.x
rcp r11.y, r9.y
mul r12, r6, r10
mul r13.xy, r7, r11
// weights down: taps -2 .. 1 in r14, taps 2 and 3 in r15.xy
mul r3.x, r1.y, c3.x
sincos r4.xy, r3.x
mul r3.y, r1.y, c3.y
sincos r5.xy, r3.y
mul r6, c6, r5.y
mad r6, c4, r5.x, r6
mul r7.xy, c7, r5.y
mad r7.xy, c5, r5.x, r7
mad r6, r6, r4.y, c3.w
mad r7.xy, r7, r4.y, c3.w
add r8, c8, -r1.y
mul r8, r8, r8
add r8, r8, c3.z
add r9.xy, c9, -r1.y
mul r9.xy, r9, r9
add r9.xy, r9, c3.z
rcp r10.x, r8.x
rcp r10.y, r8.y
rcp r10.z, r8.z
rcp r10.w, r8.w
rcp r11.x, r9.x
rcp r11.y, r9.y
mul r14, r6, r10
mul r15.xy, r7, r11
// r16.w: one over the product of the two weight sums
dp4 r16.x, r12, c10
add r16.x, r16.x, r13.x
add r16.x, r16.x, r13.y
dp4 r16.y, r14, c10
add r16.y, r16.y, r15.x
add r16.y, r16.y, r15.y
mul r16.z, r16.x, r16.y
rcp r16.w, r16.z
// tap columns in r17 (-2 .. 1) and r18.xy (2, 3); rows in r19 and r20.xy
mad r17, c8, r2.x, r0.x
mad r18.xy, c9, r2.x, r0.x
mad r19, c8, r2.y, r0.y
mad r20.xy, c9, r2.y, r0.y
mov r24, c2.z
// row -2
mov r21.y, r19.x
mov r21.x, r17.x
texld r22, r21, s0
mul r23, r22, r12.x
mov r21.x, r17.y
texld r22, r21, s0
mad r23, r22, r12.y, r23
mov r21.x, r17.z
texld r22, r21, s0
mad r23, r22, r12.z, r23
mov r21.x, r17.w
texld r22, r21, s0
mad r23, r22, r12.w, r23
mov r21.x, r18.x
texld r22, r21, s0
mad r23, r22, r13.x, r23
mov r21.x, r18.y
texld r22, r21, s0
mad r23, r22, r13.y, r23
mad r24, r23, r14.x, r24
// row -1
mov r21.y, r19.y
mov r21.x, r17.x
texld r22, r21, s0
mul r23, r22, r12.x
mov r21.x, r17.y
texld r22, r21, s0
mad r23, r22, r12.y, r23
mov r21.x, r17.z
texld r22, r21, s0
mad r23, r22, r12.z, r23
mov r21.x, r17.w
texld r22, r21, s0
mad r23, r22, r12.w, r23
mov r21.x, r18.x
texld r22, r21, s0
mad r23, r22, r13.x, r23
mov r21.x, r18.y
texld r22, r21, s0
mad r23, r22, r13.y, r23
mad r24, r23, r14.y, r24
// row 0
mov r21.y, r19.z
mov r21.x, r17.x
texld r22, r21, s0
mul r23, r22, r12.x
mov r21.x, r17.y
texld r22, r21, s0
mad r23, r22, r12.y, r23
mov r21.x, r17.z
texld r22, r21, s0
mad r23, r22, r12.z, r23
mov r21.x, r17.w
texld r22, r21, s0
mad r23, r22, r12.w, r23
mov r21.x, r18.x
texld r22, r21, s0
mad r23, r22, r13.x, r23
mov r21.x, r18.y
texld r22, r21, s0
mad r23, r22, r13.y, r23
mad r24, r23, r14.z, r24
// row 1
mov r21.y, r19.w
mov r21.x, r17.x
texld r22, r21, s0
mul r23, r22, r12.x
mov r21.x, r17.y
texld r22, r21, s0
mad r23, r22, r12.y, r23
mov r21.x, r17.z
texld r22, r21, s0
mad r23, r22, r12.z, r23
mov r21.x, r17.w
texld r22, r21, s0
mad r23, r22, r12.w, r23
mov r21.x, r18.x
texld r22, r21, s0
mad r23, r22, r13.x, r23
mov r21.x, r18.y
texld r22, r21, s0
mad r23, r22, r13.y, r23
mad r24, r23, r14.w, r24
// row 2
mov r21.y, r20.x
mov r21.x, r17.x
texld r22, r21, s0
mul r23, r22, r12.x
mov r21.x, r17.y
texld r22, r21, s0
mad r23, r22, r12.y, r23
mov r21.x, r17.z
texld r22, r21, s0
mad r23, r22, r12.z, r23
mov r21.x, r17.w
texld r22, r21, s0
mad r23, r22, r12.w, r23
mov r21.x, r18.x
texld r22, r21, s0
mad r23, r22, r13.x, r23
mov r21.x, r18.y
texld r22, r21, s0
mad r23, r22, r13.y, r23
mad r24, r23, r15.x, r24
// row 3
mov r21.y, r20.y
mov r21.x, r17.x
texld r22, r21, s0
mul r23, r22, r12.x
mov r21.x, r17.y
texld r22, r21, s0
mad r23, r22, r12.y, r23
mov r21.x, r17.z
texld r22, r21, s0
mad r23, r22, r12.z, r23
mov r21.x, r17.w
texld r22, r21, s0
mad r23, r22, r12.w, r23
mov r21.x, r18.x
texld r22, r21, s0
mad r23, r22, r13.x, r23
mov r21.x, r18.y
texld r22, r21, s0
mad r23, r22, r13.y, r23
mad r24, r23, r15.y, r24
mul oC0, r24, r16.w
