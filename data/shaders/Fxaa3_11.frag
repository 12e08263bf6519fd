// FXAA 3.11 quality pass on an image with luma in alpha. A pixel whose cross of neighbours spans too
// little luma is left alone; otherwise the edge's orientation and the side it lies on are found, the
// edge is followed both ways to its ends, and the colour is re-read shifted toward the other side by
// how close the nearer end is (plus a sub-pixel blend for features thinner than a pixel).
uniform sampler2D tex0;
uniform vec4 fxaaQualityRcpFrame;         // 1 / width, 1 / height
uniform vec4 fxaaQualitySubpix;           // amount of sub-pixel blending, 0 to 1
uniform vec4 fxaaQualityEdgeThreshold;    // least luma range, relative to the local maximum
uniform vec4 fxaaQualityEdgeThresholdMin; // least luma range in dark areas

in vec2 v_uv;

out vec4 fragColor;

// Search steps along the edge, in texels: fine near the pixel, coarser further out.
const int kSearchSteps = 12;
const float kStepLength[kSearchSteps] = float[kSearchSteps](1.0, 1.0, 1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 2.0,
                                                            4.0, 8.0);

float lumaAt(vec2 uv) { return textureLod(tex0, uv, 0.0).a; }

void main() {
    vec2 texel = fxaaQualityRcpFrame.xy;
    vec4 centre = textureLod(tex0, v_uv, 0.0);
    float lumaM = centre.a;
    // North is +y (up in GL), east +x.
    float lumaN = textureLodOffset(tex0, v_uv, 0.0, ivec2(0, 1)).a;
    float lumaS = textureLodOffset(tex0, v_uv, 0.0, ivec2(0, -1)).a;
    float lumaE = textureLodOffset(tex0, v_uv, 0.0, ivec2(1, 0)).a;
    float lumaW = textureLodOffset(tex0, v_uv, 0.0, ivec2(-1, 0)).a;

    float lumaMax = max(max(max(lumaN, lumaS), max(lumaE, lumaW)), lumaM);
    float lumaMin = min(min(min(lumaN, lumaS), min(lumaE, lumaW)), lumaM);
    float range = lumaMax - lumaMin;
    if (range < max(fxaaQualityEdgeThresholdMin.x, lumaMax * fxaaQualityEdgeThreshold.x)) {
        fragColor = vec4(centre.rgb, 1.0);
        return;
    }

    float lumaNE = textureLodOffset(tex0, v_uv, 0.0, ivec2(1, 1)).a;
    float lumaNW = textureLodOffset(tex0, v_uv, 0.0, ivec2(-1, 1)).a;
    float lumaSE = textureLodOffset(tex0, v_uv, 0.0, ivec2(1, -1)).a;
    float lumaSW = textureLodOffset(tex0, v_uv, 0.0, ivec2(-1, -1)).a;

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
    if (gradientNeg >= gradientPos) {
        perpendicular = -perpendicular;
        lumaOther = lumaNeg;
    }
    float gradientLimit = 0.25 * max(gradientNeg, gradientPos);
    float lumaEdge = 0.5 * (lumaM + lumaOther);

    // Walk along the edge on the line half a texel toward the other side, where the bilinear luma is
    // the edge's average, until the luma leaves that average by a quarter of the gradient.
    vec2 onEdge = v_uv;
    vec2 along = vec2(texel.x, 0.0);
    if (horizontal) {
        onEdge.y += 0.5 * perpendicular;
    } else {
        onEdge.x += 0.5 * perpendicular;
        along = vec2(0.0, texel.y);
    }
    vec2 endNeg = onEdge - along * kStepLength[0];
    vec2 endPos = onEdge + along * kStepLength[0];
    float deltaNeg = lumaAt(endNeg) - lumaEdge;
    float deltaPos = lumaAt(endPos) - lumaEdge;
    bool doneNeg = abs(deltaNeg) >= gradientLimit;
    bool donePos = abs(deltaPos) >= gradientLimit;
    for (int i = 1; i < kSearchSteps && !(doneNeg && donePos); ++i) {
        if (!doneNeg) {
            endNeg -= along * kStepLength[i];
            deltaNeg = lumaAt(endNeg) - lumaEdge;
            doneNeg = abs(deltaNeg) >= gradientLimit;
        }
        if (!donePos) {
            endPos += along * kStepLength[i];
            deltaPos = lumaAt(endPos) - lumaEdge;
            donePos = abs(deltaPos) >= gradientLimit;
        }
    }

    float distanceNeg = horizontal ? v_uv.x - endNeg.x : v_uv.y - endNeg.y;
    float distancePos = horizontal ? endPos.x - v_uv.x : endPos.y - v_uv.y;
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
    fragColor = vec4(textureLod(tex0, samplePos, 0.0).rgb, 1.0);
}
