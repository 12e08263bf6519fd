// Opening scene: a lattice globe (a gyroid shell cut by a sphere) standing over a dark grid floor,
// lit by a white core inside it. Everything is lit by the core, so the picture rises out of black as
// the glow intensity opens up; light gathers along each ray inside the globe as glow. Only the globe
// is marched (between where the ray enters and leaves its bounding sphere, at most kSteps steps); the
// floor and the halo are closed-form.
//   time_s  x: sync time (s), y: music time (s)
//   parms   x: light on the floor (globelo), y: strength of the rising band (topglow), z: its height
//   camctr  target point; campos: eye
//   parms2  x: globe radius (isect_siz), y: glow intensity (0 is black), z: shell thickness offset,
//           w: lattice phase
//   parms3  x: height below which the globe is cut away (bot_cutoff)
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
const float kFloorY = -2.2;
const float kGridLine = 0.012; // half width of a floor line, in grid cells
const int kSteps = 64;

float radius() { return max(parms2.x, 0.05); }

float globe(vec3 p) {
    float r = radius();
    vec3 q = p * 4.5 + vec3(0.0, parms2.w + time_s.x * 0.2, time_s.x * 0.05);
    float gyroid = abs(dot(sin(q), cos(q.zxy))) / 4.5 - (0.035 + parms2.z * 0.05);
    float d = max(gyroid * 0.6, length(p) - r);
    d = max(d, parms3.x - p.y);
    return min(d, length(p) - r * 0.18);
}

vec3 normalAt(vec3 p) {
    const vec2 k = vec2(1.0, -1.0);
    const float e = 0.002;
    return normalize(k.xyy * globe(p + k.xyy * e) + k.yyx * globe(p + k.yyx * e) +
                     k.yxy * globe(p + k.yxy * e) + k.xxx * globe(p + k.xxx * e));
}

// The band of light that climbs the globe.
float band(float y) { return parms.y * exp(-abs(y - parms.z) * 8.0); }

// Light picked up inside the globe: the rising band and a sheen near the lattice walls.
vec3 innerGlow(vec3 p, float d) {
    float b = band(p.y);
    float sheen = exp(-max(d, 0.0) * 25.0);
    return kViolet * (b * 0.6 + sheen * 0.25) + kWhite * b * 0.1;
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

    float glowGain = max(parms2.y, 0.0);

    // The floor, worked out for every pixel so its grid can be filtered by the screen derivatives.
    float tFloor = dir.y < -1e-4 ? (kFloorY - eye.y) / dir.y : -1.0;
    vec3 pf = eye + dir * max(tFloor, 0.0);
    vec2 cell = pf.xz * 0.5;
    vec2 footprint = max(fwidth(cell), vec2(1e-5));
    vec2 toLine = (abs(fract(cell - 0.5) - 0.5) - kGridLine) / footprint;
    float line = 1.0 - clamp(min(toLine.x, toLine.y), 0.0, 1.0);
    // Where a pixel covers many cells the lines give way to their average brightness.
    float cover = smoothstep(0.08, 0.4, max(footprint.x, footprint.y));
    line = mix(line, kGridLine * 4.0, cover);

    float r = radius();
    float tHit = 1e9;

    // Bounding sphere of the globe: march only between where the ray enters and leaves it.
    float b = dot(eye, dir);
    float c = dot(eye, eye) - r * r * 1.05;
    float disc = b * b - c;
    vec3 glow = vec3(0.0);
    if (disc > 0.0) {
        float h = sqrt(disc);
        float t = max(-b - h, 0.0);
        float tEnd = -b + h;
        float stepLen = (tEnd - t) / float(kSteps);
        float d = 1.0;
        for (int i = 0; i < kSteps; ++i) {
            vec3 p = eye + dir * t;
            d = globe(p);
            glow += innerGlow(p, d) * clamp(d, 0.01, 0.08);
            if (d < 0.0015) {
                tHit = t;
                break;
            }
            t += max(d, stepLen * 0.25);
            if (t > tEnd) {
                break;
            }
        }
        // Out of steps right at a wall (grazing rays): take the wall, not the floor behind it.
        if (tHit > 1e8 && d < 0.02 && t <= tEnd) {
            tHit = t;
        }
    }

    vec3 col = vec3(0.0);
    if (tHit < 1e8) {
        vec3 p = eye + dir * tHit;
        vec3 n = normalAt(p);
        float dist = length(p);
        float lit = max(dot(n, -p / max(dist, 1e-4)), 0.0) / (1.0 + dist * dist * 1.5);
        float rim = pow(1.0 - max(dot(n, -dir), 0.0), 4.0);
        float core = 1.0 - smoothstep(r * 0.17, r * 0.2, dist);
        float lift = band(p.y);
        col = kViolet * (0.05 + lit * 2.2 + lift * 0.4) + kWhite * (rim * 0.3 + core * 2.0 + lift * 0.1);
        col *= glowGain;
    } else if (tFloor > 0.0) {
        float dist = length(pf);
        float lit = (0.3 + parms.x) * 3.0 / (1.0 + dist * dist * 0.4);
        col = kViolet * lit * (0.08 + line * 0.6) * exp(-tFloor * 0.05) * glowGain;
    }

    // Halo of the core: the ray's closest approach to the centre, in front of whatever it hit.
    float tc = clamp(-b, 0.0, tHit);
    float closest = length(eye + dir * tc);
    col += (kViolet * 0.6 + kWhite * 0.4) * exp(-closest * 2.2) * glowGain * (0.25 + parms.x * 0.5);
    col += glow * glowGain;
    col = col / (1.0 + col * 0.3);
    fragColor = vec4(max(col + dither() / 255.0, 0.0), 1.0);
}
