// The parts of the cube-map faces the fisheye samples: every ray of a fine grid over the picture lands
// inside the rectangle of the face it falls in (nothing seen is left undrawn), narrow views leave the
// faces above and below out and the side faces partly drawn, and a camera that cannot be inverted
// draws whole faces.
#include "scenes/destruction/fisheyeCoverage.h"

#include "scenes/common/cubemapFisheye.h"
#include "scenes/common/sceneCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 544;
constexpr int kFace = 2048;

SceneCamera camera(const Vector4& eye, const Vector4& centre, const Vector4& up) {
    SceneCamera c;
    c.setEye(eye);
    c.setCentre(centre);
    c.setUp(up);
    c.setProjection(75.0f, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
    return c;
}

Matrix4 faceViewProjection(const SceneCamera& c, int face) {
    return cubemapFaceProjection(c.zNear, c.zFar) * cubemapFaceBasis(face) *
           lookAtMatrix(c.eye, c.centre, c.up);
}

TEST(FisheyeCoverage, EveryRayLandsInsideTheRectangleOfItsFace) {
    struct Case {
        float viewWidth;
        Vector4 eye, centre, up;
    };
    const Case cases[] = {
        {1.6f, Vector4(0, 9, -24, 1), Vector4(0, 7, 0, 1), Vector4(0, 1, 0, 0)},
        {2.2f, Vector4(5, 20, 3, 1), Vector4(-3, 2, 40, 1), Vector4(0.2f, 1, 0, 0)},
        {2.9f, Vector4(0, 0, 0, 1), Vector4(1, 0.5f, 0, 1), Vector4(0, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewWidth);
        const SceneCamera cam = camera(c.eye, c.centre, c.up);
        cFisheyeCoverage coverage;
        coverage.setRays(cam, c.viewWidth, kWidth, kHeight);
        ASSERT_TRUE(coverage.hasRays());
        FaceRect rects[6];
        Matrix4 vps[6];
        for (int face = 1; face < 6; ++face) {
            vps[face] = faceViewProjection(cam, face);
            rects[face] = coverage.rectFor(vps[face], kFace);
        }
        // A grid four times finer than the coverage's own, through the inverse of the view.
        const Matrix4 view = lookAtMatrix(cam.eye, cam.centre, cam.up);
        Matrix4 rotation = view;
        rotation(0, 3) = rotation(1, 3) = rotation(2, 3) = 0.0f;
        const Matrix4 toWorld = inverse(rotation);
        int checked = 0;
        for (int y = 0; y < kHeight; y += 7) {
            for (int x = 0; x < kWidth; x += 7) {
                const float px = (x + 0.5f) / kWidth * 2.0f - 1.0f;
                const float py = ((y + 0.5f) / kHeight * 2.0f - 1.0f) * kHeight / kWidth;
                const float r = std::sqrt(px * px + py * py);
                const float theta = r * c.viewWidth;
                const Vector4 ray = toWorld * Vector4(px / r * std::sin(theta), py / r * std::sin(theta),
                                                      -std::cos(theta), 0);
                const Vector4 p(cam.eye.x + ray.x, cam.eye.y + ray.y, cam.eye.z + ray.z, 1.0f);
                for (int face = 1; face < 6; ++face) {
                    const Vector4 clip = vps[face] * p;
                    if (clip.w <= 0.0f || std::abs(clip.x) > clip.w || std::abs(clip.y) > clip.w) {
                        continue;
                    }
                    const float fx = (clip.x / clip.w + 1.0f) * 0.5f * kFace;
                    const float fy = (clip.y / clip.w + 1.0f) * 0.5f * kFace;
                    const FaceRect& rect = rects[face];
                    ASSERT_TRUE(rect.any) << "face " << face;
                    EXPECT_TRUE(fx >= rect.x && fx <= rect.x + rect.width && fy >= rect.y &&
                                fy <= rect.y + rect.height)
                        << "face " << face << " pixel " << fx << ", " << fy << " outside " << rect.x << " "
                        << rect.y << " " << rect.width << " " << rect.height;
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 5000);
    }
}

TEST(FisheyeCoverage, ANarrowViewLeavesFacesOutAndSidesPartlyDrawn) {
    const SceneCamera cam = camera(Vector4(0, 0, 0, 1), Vector4(0, 0, -1, 1), Vector4(0, 1, 0, 0));
    cFisheyeCoverage coverage;
    // 1.2 radians to the sides, half that up and down (under 45 degrees): the faces above and
    // below are never seen, the sides only towards the front.
    coverage.setRays(cam, 1.2f, kWidth, kHeight);
    EXPECT_TRUE(coverage.rectFor(faceViewProjection(cam, 1), kFace).any);
    EXPECT_FALSE(coverage.rectFor(faceViewProjection(cam, 2), kFace).any);
    EXPECT_FALSE(coverage.rectFor(faceViewProjection(cam, 3), kFace).any);
    for (const int side : {4, 5}) {
        const FaceRect rect = coverage.rectFor(faceViewProjection(cam, side), kFace);
        EXPECT_TRUE(rect.any);
        EXPECT_LT(rect.width, kFace / 2) << side;
    }
}

TEST(FisheyeCoverage, WithoutRaysEveryFaceIsDrawnWhole) {
    const SceneCamera stuck = camera(Vector4(1, 2, 3, 1), Vector4(1, 2, 3, 1), Vector4(0, 1, 0, 0));
    cFisheyeCoverage coverage;
    coverage.setRays(stuck, 1.8f, kWidth, kHeight);
    EXPECT_FALSE(coverage.hasRays());
    const FaceRect rect = coverage.rectFor(Matrix4(), kFace);
    EXPECT_TRUE(rect.any);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, kFace);
    EXPECT_EQ(rect.height, kFace);
}

} // namespace
