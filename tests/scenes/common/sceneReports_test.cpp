// The reports of the scene helpers: the look-at checks, the perspective's near/far check, the
// DeleteScene argument checks, and the assertion report that never waits for anyone but stops in a
// debugger when one is attached.
#include "report/engineAssert.h"
#include "platform/debugger.h"
#include "scenes/common/sceneCamera.h"
#include "scenes/common/sceneExports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

SceneCamera cameraLookingAt(const Vector4& eye, const Vector4& centre) {
    SceneCamera camera;
    camera.setEye(eye);
    camera.setCentre(centre);
    camera.setUp(Vector4(0, 1, 0, 1));
    camera.setProjection(60.0f, 1.5f, 0.1f, 150.0f);
    return camera;
}

TEST(SceneReports, EyeEqualToCentreWarnsOncePerComputation) {
    SceneCamera camera = cameraLookingAt(Vector4(1, 2, 3, 1), Vector4(1, 2, 3, 0));
    testing::internal::CaptureStderr();
    const Matrix4 first = viewProjection(camera);
    viewProjection(camera); // cached: no second computation
    lookAt(camera);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "# warn: lookat: eye == ctr\n");
    EXPECT_TRUE(std::isnan(first.m[0]));

    camera.setEye(Vector4(1, 2, 3, 1)); // written again: computed again, warned again
    testing::internal::CaptureStderr();
    viewProjection(camera);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "# warn: lookat: eye == ctr\n");
}

TEST(SceneReports, NanInputsOfTheLookAtAreReportedAndItGoesOn) {
    SceneCamera camera = cameraLookingAt(Vector4(0, 0, 5, 1), Vector4(0, 0, 0, 1));
    camera.eye.y = unsetFloat();
    camera.up.z = unsetFloat();
    camera.markStale();
    testing::internal::CaptureStderr();
    lookAt(camera);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "## ASSERT FAILED: (!vmx_isnan(&_eye[1])) \n"
              "## ASSERT FAILED: (!vmx_isnan(&_up[2])) \n");
    EXPECT_TRUE(camera.viewValid);
}

TEST(SceneReports, NearEqualToFarReportsAndReturnsTheMatrix) {
    testing::internal::CaptureStderr();
    const Matrix4 p = perspective(60.0f, 1.0f, 10.0f, 10.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ASSERT FAILED: (in_far > in_near) \n");
    EXPECT_FALSE(std::isfinite(p(2, 2)));
    EXPECT_FLOAT_EQ(p(3, 2), -1.0f);

    testing::internal::CaptureStderr();
    perspective(60.0f, 1.0f, 0.1f, 10.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

class cCountingScene final : public cRenderModuleBase {
public:
    explicit cCountingScene(int* destroyed) : m_destroyed(destroyed) {}
    ~cCountingScene() override { ++*m_destroyed; }
    void init(iModuleInput*) override {}
    void render(iModuleInput*) override {}
    void reserved() override {}
    const char* name() override { return "counting"; }

private:
    int* m_destroyed;
};

TEST(SceneReports, DeleteSceneChecksItsArgument) {
    testing::internal::CaptureStderr();
    deleteSceneChecked(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ASSERT FAILED: (scene) \n");

    cRenderModuleBase* none = nullptr;
    testing::internal::CaptureStderr();
    deleteSceneChecked(&none);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ASSERT FAILED: (*scene) \n");
    EXPECT_EQ(none, nullptr);

    int destroyed = 0;
    cRenderModuleBase* scene = new cCountingScene(&destroyed);
    testing::internal::CaptureStderr();
    deleteSceneChecked(&scene);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(scene, nullptr);
}

TEST(AssertionReport, TracerPidFromTheStatusText) {
    struct Case {
        const char* text;
        int pid;
    };
    const Case kCases[] = {
        {"Name:\tferrolux\nState:\tR (running)\nTracerPid:\t0\nUid:\t0\n", 0},
        {"Name:\tferrolux\nTracerPid:\t4242\n", 4242},
        {"TracerPid:  17", 17},
        {"Name:\tferrolux\n", 0},
        {"TracerPid:\tgarbage\n", 0},
        {"TracerPid:\t-5\n", 0},
        {"", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::tracerPidFromStatus(c.text), c.pid);
    }
}

// Without a debugger the report writes its one line and returns: no prompt, no wait for a key, no
// command run, even with the break flag set and nothing on standard input.
TEST(AssertionReport, WithoutADebuggerWritesOneLineAndGoesOn) {
    if (platform::debuggerAttached()) {
        GTEST_SKIP() << "runs under a debugger";
    }
    ASSERT_TRUE(breakOnAssert());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    reportAssertion("(x > 0) ");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ASSERT FAILED: (x > 0) \n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// With a tracer attached the report stops in it (SIGTRAP) and, once the tracer lets it go, carries on.
TEST(AssertionReport, WithADebuggerAttachedBreaksIntoItAndContinues) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(3);
        }
        raise(SIGSTOP); // let the parent see the tracing start
        if (!platform::debuggerAttached()) {
            _exit(4);
        }
        reportAssertion("(traced) ");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "ptrace is not permitted here";
    }
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(WSTOPSIG(status), SIGSTOP);
    ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, nullptr), 0);

    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the report did not break into the tracer (status " << status << ")";
    EXPECT_EQ(WSTOPSIG(status), SIGTRAP);
    // The debugger continues without delivering the signal; the program goes on to exit normally.
    ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, nullptr), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
