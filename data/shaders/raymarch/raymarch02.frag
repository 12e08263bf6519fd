// Closing scene: the show's mark (an F of three bars inside a ring) assembles from a rotating cloud
// of cubes. As "logoanim" goes from 0 to 1 the cubes shrink away and the mark's pieces fly in from
// the volume to their places; glow gathers along each ray near every surface. Everything that only
// depends on the uniforms (rotations, where the pieces are) is worked out once per pixel, and the
// march stays inside one bounding sphere for at most kSteps steps.
//   time_s  x: sync time (s), y: music time (s)
//   parms   x: light of the halo (globelo), y: strength of the sweeping band, z: its height
//   camctr  target point; campos: eye
//   parms2  x: halo aspect (0 stretched to the frame, 1 round), y: glow intensity (below 0.5 the
//           whole picture fades to black with it), z: surface offset, w: ring scale
//   parms3  x: assembly (logoanim), y: extrusion depth (logodepth), z: rotation of the cube cloud
//           in degrees (volrot), w: size of the cube cloud (volsiz)
in vec2 v_texcoord;
out vec4 fragColor;

uniform vec4 time_s;
uniform vec4 parms;
uniform vec4 camctr;
uniform vec4 campos;
uniform vec4 parms2;
uniform vec4 parms3;

const vec3 kViolet = vec3(0.475, 0.333, 1.0);
const vec3 kWhite = vec3(1.0, 0.94, 1.0);
const int kSteps = 56;
const float kCell = 0.6;      // spacing of the cubes
const float kCubeSize = 0.16; // half size of the largest cube

// Per-pixel constants, set at the start of main.
float g_anim;
float g_depth;
float g_ring;
mat2 g_ringTurn;
mat3 g_cloudTurn;
float g_cubeScale;
vec3 g_piece[5];
float g_markRadius; // a sphere round the origin holding every piece wherever it is

mat2 rot(float a) {
    float c = cos(a), s = sin(a);
    return mat2(c, s, -s, c);
}

float sdBox(vec3 p, vec3 b) {
    vec3 q = abs(p) - b;
    return length(max(q, 0.0)) + min(max(q.x, max(q.y, q.z)), 0.0);
}

// Piece i of the mark flies in from its own place in the cloud while the assembly runs.
vec3 pieceOffset(float i, float anim) {
    float start = i * 0.12;
    float k = smoothstep(start, start + 0.5, anim);
    vec3 away = vec3(sin(i * 2.4 + 1.0), cos(i * 1.7 + 0.5), sin(i * 3.1)) * 3.0;
    return away * (1.0 - k);
}

float mark(vec3 p) {
    float outside = length(p) - g_markRadius;
    if (outside > 0.25) {
        return outside;
    }
    float ring = g_ring;
    float depth = g_depth;
    // Ring, turning into place.
    vec3 q = p - g_piece[0];
    q.xz *= g_ringTurn;
    vec2 rr = vec2(length(q.xy) - ring, q.z);
    float d = length(max(abs(rr) - vec2(0.07 * ring, depth), 0.0)) - 0.02;
    // Stem and three bars of the F, shortest at the bottom.
    q = p - g_piece[1];
    d = min(d, sdBox(q - vec3(-0.3, 0.0, 0.0) * ring, vec3(0.09, 0.62, 0.0) * ring + vec3(0.0, 0.0, depth)) - 0.02);
    for (int i = 0; i < 3; ++i) {
        float fi = float(i);
        q = p - g_piece[2 + i];
        float len = (0.5 - fi * 0.12) * ring;
        vec3 centre = vec3(-0.3 * ring + len, (0.53 - fi * 0.4) * ring, 0.0);
        d = min(d, sdBox(q - centre, vec3(len, 0.075 * ring, depth)) - 0.02);
    }
    return d - parms2.z * 0.05;
}

float cloud(vec3 p) {
    if (g_cubeScale <= 0.0) {
        return 1e5;
    }
    vec3 q = g_cloudTurn * p;
    // Whole cubes fill the cells whose centres lie inside the cloud's box; from outside the box that
    // holds those cubes, step straight to it.
    float size = max(parms3.w, 0.1);
    float outside = sdBox(q, vec3(floor(size / kCell) * kCell + g_cubeScale));
    if (outside > 0.1) {
        return outside;
    }
    vec3 cell = floor(q / kCell + 0.5);
    vec3 local = q - cell * kCell;
    vec3 centre = abs(cell * kCell);
    bool filled = max(centre.x, max(centre.y, centre.z)) <= size;
    float h = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    float cube = filled ? sdBox(local, vec3(g_cubeScale * (0.4 + h * 0.6))) : 1e5;
    // The cubes of the neighbouring cells may be larger than this one: never step further than
    // the wall of this cell plus the gap every cube keeps from it.
    float wall = kCell * 0.5 - max(abs(local.x), max(abs(local.y), abs(local.z)));
    return max(min(cube, wall + kCell * 0.5 - g_cubeScale), outside);
}

float scene(vec3 p, out int id) {
    float m = mark(p);
    float c = cloud(p);
    id = m < c ? 0 : 1;
    return min(m, c);
}

vec3 normalAt(vec3 p) {
    const vec2 k = vec2(1.0, -1.0);
    const float e = 0.002;
    int id;
    return normalize(k.xyy * scene(p + k.xyy * e, id) + k.yyx * scene(p + k.yyx * e, id) +
                     k.yxy * scene(p + k.yxy * e, id) + k.xxx * scene(p + k.xxx * e, id));
}

// Half a step of 8-bit colour of noise, so the dark gradients do not band.
float dither() {
    return fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233)) + fract(time_s.y) * 7.0) * 43758.5453) - 0.5;
}

void main() {
    // The aspect of the target from how fast the texture coordinate runs across and up a pixel.
    float aspect = abs(dFdy(v_texcoord.y)) / max(abs(dFdx(v_texcoord.x)), 1e-6);
    vec2 uv = (v_texcoord * 2.0 - 1.0) * vec2(aspect, 1.0);

    vec3 eye = campos.xyz;
    vec3 toCentre = camctr.xyz - eye;
    vec3 fwd = dot(toCentre, toCentre) > 1e-10 ? normalize(toCentre) : vec3(0.0, 0.0, -1.0);
    vec3 side = cross(fwd, vec3(0.0, 1.0, 0.0));
    vec3 right = dot(side, side) > 1e-8 ? normalize(side) : vec3(1.0, 0.0, 0.0);
    vec3 up = cross(right, fwd);
    vec3 dir = normalize(fwd * 1.8 + right * uv.x + up * uv.y);

    g_anim = clamp(parms3.x, 0.0, 1.0);
    g_depth = max(parms3.y, 0.02);
    g_ring = max(parms2.w, 0.1);
    g_ringTurn = rot((1.0 - smoothstep(0.0, 0.6, g_anim)) * 3.0);
    float turn = radians(parms3.z);
    mat2 a = rot(turn);
    mat2 b = rot(turn * 0.37);
    // The cloud's rotation: about Y by volrot, then about Z by 0.37 of it.
    g_cloudTurn = mat3(b[0][0], b[0][1], 0.0, b[1][0], b[1][1], 0.0, 0.0, 0.0, 1.0) *
                  mat3(a[0][0], 0.0, a[0][1], 0.0, 1.0, 0.0, a[1][0], 0.0, a[1][1]);
    g_cubeScale = g_anim < 0.999 ? kCubeSize * (1.0 - g_anim) : 0.0;
    float farthest = 0.0;
    for (int i = 0; i < 5; ++i) {
        g_piece[i] = pieceOffset(float(i), g_anim);
        farthest = max(farthest, length(g_piece[i]));
    }
    g_markRadius = g_ring * 1.2 + g_depth + farthest + 0.1;

    float glowGain = max(parms2.y, 0.0);
    float fade = clamp(glowGain * 2.0, 0.0, 1.0);
    vec3 glow = vec3(0.0);
    // Everything lies inside a sphere around the origin: rays that miss it only see the halo.
    float cloudRadius = g_cubeScale > 0.0 ? (max(parms3.w, 0.1) + kCubeSize) * 1.74 : 0.0;
    float bound = max(cloudRadius, g_markRadius);
    float bo = dot(eye, dir);
    float disc = bo * bo - dot(eye, eye) + bound * bound;
    float t = disc > 0.0 ? max(-bo - sqrt(disc), 0.0) : 0.0;
    float tEnd = disc > 0.0 ? -bo + sqrt(disc) : 0.0;
    int id = 1;
    bool hit = false;
    float d = 1.0;
    for (int i = 0; i < kSteps && t < tEnd; ++i) {
        vec3 p = eye + dir * t;
        d = scene(p, id);
        float near = exp(-max(d, 0.0) * 12.0);
        float sweep = parms.y * exp(-abs(p.y - parms.z) * 4.0);
        glow += (id == 0 ? kWhite * 0.5 + kViolet : kViolet * 0.6) * near * (0.02 + sweep * 0.05);
        if (d < 0.0015 * (1.0 + t)) {
            hit = true;
            break;
        }
        t += d;
    }
    // Out of steps right at a surface (grazing rays): take the surface, not the background.
    hit = hit || (d < 0.02 && t < tEnd);

    vec3 col = vec3(0.0);
    if (hit) {
        vec3 p = eye + dir * t;
        vec3 n = normalAt(p);
        vec3 light = normalize(vec3(0.4, 0.8, 0.6));
        float diff = max(dot(n, light), 0.0);
        float rim = pow(1.0 - max(dot(n, -dir), 0.0), 3.0);
        float spec = pow(max(dot(reflect(dir, n), light), 0.0), 24.0);
        float sweep = parms.y * exp(-abs(p.y - parms.z) * 4.0);
        if (id == 0) {
            col = kViolet * (0.12 + diff * 0.8) + kWhite * (spec * 0.8 + rim * 0.4 + sweep * 0.6);
        } else {
            col = kViolet * (0.05 + diff * 0.5 + sweep * 0.3) + kWhite * rim * 0.2;
        }
        col *= exp(-t * 0.04);
    }

    // Halo behind the mark: a soft ring whose shape goes from the frame's width to a circle.
    vec2 hv = (v_texcoord * 2.0 - 1.0) * vec2(mix(1.0, aspect, clamp(parms2.x, 0.0, 1.0)), 1.0);
    float halo = exp(-abs(length(hv) - 0.55 * g_ring) * 9.0) * (0.15 + parms.x * 0.3);
    if (!hit) {
        col += kViolet * halo;
    }

    col += glow * glowGain;
    col *= fade;
    col = col / (1.0 + col * 0.3);
    fragColor = vec4(max(col + dither() / 255.0, 0.0), 1.0);
}
