// FXAA 3.11 quality pass. A pixel whose cross of neighbours spans too little luma is left alone.
// Otherwise the edge's orientation and the side it lies on are found,
// the edge is followed both ways to its ends, and the colour is re-read shifted toward the other side
// by how close the nearer end is (plus a sub-pixel blend for features thinner than a pixel). Luma is
// taken from the colour of each read; the neighbourhood is read texel by texel, the edge walk
// bilinearly. The alpha stays the pixel's own.
uniform sampler2D tex0;
uniform vec4 fxaaQualityRcpFrame;         // 1 / width, 1 / height
uniform vec4 fxaaQualitySubpix;           // amount of sub-pixel blending, 0 to 1
uniform vec4 fxaaQualityEdgeThreshold;    // least luma range, relative to the local maximum
uniform vec4 fxaaQualityEdgeThresholdMin; // least luma range in dark areas

in vec2 v_uv;

out vec4 fragColor;

// Search steps along the edge, in whole texels: five of 1, five of 2, then 4 and 8.
const int kSearchSteps = 12;
int stepLength(int i) { return i < 5 ? 1 : (i < 10 ? 2 : (i == 10 ? 4 : 8)); }

// The images are display-encoded already, so the luma is taken on them directly.
float lumaOf(vec4 colour) { return dot(clamp(colour.rgb, 0.0, 1.0), vec3(0.299, 0.587, 0.114)); }

ivec2 g_pixel;
ivec2 g_last;

// The luma of the texel at offset from the pixel, clamped to the image as the clamp-to-edge sampler
// would.
float lumaNear(ivec2 offset) {
    return lumaOf(texelFetch(tex0, clamp(g_pixel + offset, ivec2(0), g_last), 0));
}

// The luma on the edge line half a texel from the pixel toward across, at along texels along it: the
// mean of the two texels either side of the line.
float lumaOnEdge(ivec2 along, ivec2 across) { return 0.5 * (lumaNear(along) + lumaNear(along + across)); }

void main() {
    vec2 texel = fxaaQualityRcpFrame.xy;
    g_last = textureSize(tex0, 0) - 1;
    g_pixel = clamp(ivec2(v_uv * vec2(g_last + 1)), ivec2(0), g_last);
    vec4 centre = texelFetch(tex0, g_pixel, 0);
    float lumaM = lumaOf(centre);
    // North is +y (up in GL), east +x.
    float lumaN = lumaNear(ivec2(0, 1));
    float lumaS = lumaNear(ivec2(0, -1));
    float lumaE = lumaNear(ivec2(1, 0));
    float lumaW = lumaNear(ivec2(-1, 0));

    float lumaMax = max(max(max(lumaN, lumaS), max(lumaE, lumaW)), lumaM);
    float lumaMin = min(min(min(lumaN, lumaS), min(lumaE, lumaW)), lumaM);
    float range = lumaMax - lumaMin;
    if (range < max(fxaaQualityEdgeThresholdMin.x, lumaMax * fxaaQualityEdgeThreshold.x)) {
        fragColor = centre;
        return;
    }

    float lumaNE = lumaNear(ivec2(1, 1));
    float lumaNW = lumaNear(ivec2(-1, 1));
    float lumaSE = lumaNear(ivec2(1, -1));
    float lumaSW = lumaNear(ivec2(-1, -1));

    // Sub-pixel aliasing: how far the centre stands out from its 3x3 neighbourhood's low-pass.
    float crossSum = lumaN + lumaS + lumaE + lumaW;
    float cornerSum = lumaNE + lumaNW + lumaSE + lumaSW;
    float neighbourhood = (2.0 * crossSum + cornerSum) / 12.0;
    float contrast = clamp(abs(neighbourhood - lumaM) / range, 0.0, 1.0);
    float smoothContrast = contrast * contrast * (3.0 - 2.0 * contrast);
    float subpixBlend = smoothContrast * smoothContrast * fxaaQualitySubpix.x;

    // Orientation: an edge running along x changes luma along y, so second differences across the
    // rows (weighted to the centre column) outweigh those across the columns.
    float acrossRows = abs(lumaNW + lumaSW - 2.0 * lumaW) + 2.0 * abs(lumaN + lumaS - 2.0 * lumaM) +
                       abs(lumaNE + lumaSE - 2.0 * lumaE);
    float acrossColumns = abs(lumaNW + lumaNE - 2.0 * lumaN) + 2.0 * abs(lumaW + lumaE - 2.0 * lumaM) +
                          abs(lumaSW + lumaSE - 2.0 * lumaS);
    bool horizontal = acrossRows >= acrossColumns;

    // The side of the edge: the perpendicular neighbour with the steeper change.
    float lumaNeg = horizontal ? lumaS : lumaW;
    float lumaPos = horizontal ? lumaN : lumaE;
    float gradientNeg = abs(lumaNeg - lumaM);
    float gradientPos = abs(lumaPos - lumaM);
    float perpendicular = horizontal ? texel.y : texel.x;
    float lumaOther = lumaPos;
    int side = 1;
    if (gradientNeg >= gradientPos) {
        perpendicular = -perpendicular;
        lumaOther = lumaNeg;
        side = -1;
    }
    float gradientLimit = 0.25 * max(gradientNeg, gradientPos);
    float lumaEdge = 0.5 * (lumaM + lumaOther);

    // Walk along the edge on the line half a texel toward the other side, where the luma is the
    // edge's average, until the luma leaves that average by a quarter of the gradient. Positions are
    // whole texels along the edge from the pixel.
    ivec2 along = horizontal ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 across = horizontal ? ivec2(0, side) : ivec2(side, 0);
    int endNeg = stepLength(0);
    int endPos = stepLength(0);
    float deltaNeg = lumaOnEdge(-endNeg * along, across) - lumaEdge;
    float deltaPos = lumaOnEdge(endPos * along, across) - lumaEdge;
    bool doneNeg = abs(deltaNeg) >= gradientLimit;
    bool donePos = abs(deltaPos) >= gradientLimit;
    for (int i = 1; i < kSearchSteps && !(doneNeg && donePos); ++i) {
        if (!doneNeg) {
            endNeg += stepLength(i);
            deltaNeg = lumaOnEdge(-endNeg * along, across) - lumaEdge;
            doneNeg = abs(deltaNeg) >= gradientLimit;
        }
        if (!donePos) {
            endPos += stepLength(i);
            deltaPos = lumaOnEdge(endPos * along, across) - lumaEdge;
            donePos = abs(deltaPos) >= gradientLimit;
        }
    }

    float distanceNeg = float(endNeg);
    float distancePos = float(endPos);
    bool negCloser = distanceNeg < distancePos;
    float nearest = min(distanceNeg, distancePos);
    float spanLength = distanceNeg + distancePos;

    // Blend only when the nearer end turns the way the centre does not: then the centre lies on the
    // step of the staircase that the edge line crosses, and the blend grows toward that end.
    bool centreBelowEdge = lumaM < lumaEdge;
    bool endBelowEdge = (negCloser ? deltaNeg : deltaPos) < 0.0;
    float edgeBlend = endBelowEdge != centreBelowEdge ? 0.5 - nearest / spanLength : 0.0;

    float shift = max(edgeBlend, subpixBlend);
    vec2 samplePos = v_uv;
    if (horizontal) {
        samplePos.y += shift * perpendicular;
    } else {
        samplePos.x += shift * perpendicular;
    }
    fragColor = vec4(textureLod(tex0, samplePos, 0.0).rgb, centre.a);
}
