// The binary contract between host and plug-ins: every virtual operation sits in its slot (on this
// ABI a virtual destructor takes two table entries), the records keep their layout, and the pooled
// target handle gives its target back exactly once.
#include "contract/cRenderModuleBase.h"
#include "contract/iModel.h"
#include "contract/iModuleInput.h"
#include "contract/iRenderTarget.h"
#include "contract/iSync.h"
#include "contract/igfxContext.h"

#include "support/cNullGfxContext.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Index in the virtual table of a virtual member function (Itanium ABI: the pointer holds the byte
// offset in the table plus one).
template <typename M>
long vtableIndex(M member) {
    struct Representation {
        long pointer;
        long adjustment;
    };
    static_assert(sizeof(M) == sizeof(Representation));
    Representation r{};
    std::memcpy(&r, &member, sizeof(r));
    return (r.pointer - 1) / static_cast<long>(sizeof(void*));
}

TEST(Contract, GraphicsInterfaceSlotsFollowTheDestructor) {
    // Slot 0 is the destructor (two entries), so slot n sits at table index n + 1.
    const long slots[] = {
        vtableIndex(&igfxContext::init),                   vtableIndex(&igfxContext::setClearColor),
        vtableIndex(&igfxContext::setClearDepth),          vtableIndex(&igfxContext::setClearStencil),
        vtableIndex(&igfxContext::clear),                  vtableIndex(&igfxContext::getViewport),
        vtableIndex(&igfxContext::setViewport),            vtableIndex(&igfxContext::drawTriangles),
        vtableIndex(&igfxContext::drawIndexedTriangles2),  vtableIndex(&igfxContext::drawIndexedTriangles1),
        vtableIndex(&igfxContext::drawIndexedTriangles),   vtableIndex(&igfxContext::drawPoints3),
        vtableIndex(&igfxContext::drawPoints),             vtableIndex(&igfxContext::drawLines),
        vtableIndex(&igfxContext::drawLineStrip),          vtableIndex(&igfxContext::drawQuad),
        vtableIndex(&igfxContext::drawFullscreenQuad),     vtableIndex(&igfxContext::drawFullscreenQuadUV),
        vtableIndex(&igfxContext::drawBox),                vtableIndex(&igfxContext::renderState),
        vtableIndex(&igfxContext::applyRenderState),       vtableIndex(&igfxContext::pushRenderState),
        vtableIndex(&igfxContext::popRenderState),         vtableIndex(&igfxContext::loadProgramWithPreamble),
        vtableIndex(&igfxContext::loadProgramWithGeometry), vtableIndex(&igfxContext::loadProgram),
        vtableIndex(&igfxContext::hasProgram),             vtableIndex(&igfxContext::useProgram),
        vtableIndex(&igfxContext::useProgramByName),       vtableIndex(&igfxContext::setTextureAt),
        vtableIndex(&igfxContext::setMatrixAt),            vtableIndex(&igfxContext::setVectorAt),
        vtableIndex(&igfxContext::setTexture),             vtableIndex(&igfxContext::setMatrix),
        vtableIndex(&igfxContext::setVector),              vtableIndex(&igfxContext::vectorIndex),
        vtableIndex(&igfxContext::matrixIndex),            vtableIndex(&igfxContext::samplerIndex),
        vtableIndex(&igfxContext::addModel),               vtableIndex(&igfxContext::model),
        vtableIndex(&igfxContext::loadScene),              vtableIndex(&igfxContext::loadTexture),
        vtableIndex(&igfxContext::createTexture1D),        vtableIndex(&igfxContext::createTexture2D),
        vtableIndex(&igfxContext::createTexture3D),        vtableIndex(&igfxContext::updateTexture2D),
        vtableIndex(&igfxContext::tempRenderTarget),       vtableIndex(&igfxContext::tempRenderTargetScaled),
        vtableIndex(&igfxContext::createRenderTarget),     vtableIndex(&igfxContext::releaseTempRenderTarget),
        vtableIndex(&igfxContext::depthTexture),
    };
    ASSERT_EQ(std::size(slots), 51u);
    for (size_t i = 0; i < std::size(slots); ++i) {
        SCOPED_TRACE("slot " + std::to_string(i + 1));
        EXPECT_EQ(slots[i], static_cast<long>(i) + 2);
    }
}

TEST(Contract, SceneModuleInputSyncTargetAndModelSlots) {
    struct Case {
        const char* what;
        long index;
        long expected;
    };
    const Case cases[] = {
        {"cRenderModuleBase::init", vtableIndex(&cRenderModuleBase::init), 2},
        {"cRenderModuleBase::render", vtableIndex(&cRenderModuleBase::render), 3},
        {"cRenderModuleBase::reserved", vtableIndex(&cRenderModuleBase::reserved), 4},
        {"cRenderModuleBase::name", vtableIndex(&cRenderModuleBase::name), 5},
        {"iModuleInput::getGfx", vtableIndex(&iModuleInput::getGfx), 0},
        {"iModuleInput::getSync", vtableIndex(&iModuleInput::getSync), 1},
        {"iModuleInput::getTimeMs", vtableIndex(&iModuleInput::getTimeMs), 2},
        {"iModuleInput::getTimeSeconds", vtableIndex(&iModuleInput::getTimeSeconds), 3},
        {"iModuleInput::getSpectrumBand", vtableIndex(&iModuleInput::getSpectrumBand), 4},
        {"iModuleInput::getSpectrum", vtableIndex(&iModuleInput::getSpectrum), 5},
        {"iSync::getValue", vtableIndex(&iSync::getValue), 0},
        {"iRenderTarget::initWithTexture", vtableIndex(&iRenderTarget::initWithTexture), 0},
        {"iRenderTarget::initWithSize", vtableIndex(&iRenderTarget::initWithSize), 1},
        {"iRenderTarget::bind", vtableIndex(&iRenderTarget::bind), 2},
        {"iRenderTarget::unbind", vtableIndex(&iRenderTarget::unbind), 3},
        {"iRenderTarget::texture", vtableIndex(&iRenderTarget::texture), 4},
        {"iModel::draw", vtableIndex(&iModel::draw), 0},
        {"iModel::drawParts", vtableIndex(&iModel::drawParts), 1},
        {"iModel::partCount", vtableIndex(&iModel::partCount), 2},
        {"iModel::boundingBox", vtableIndex(&iModel::boundingBox), 3},
        {"iModel::drawPart", vtableIndex(&iModel::drawPart), 4},
        {"iModel::bindBuffers", vtableIndex(&iModel::bindBuffers), 5},
        {"iModel::unbindBuffers", vtableIndex(&iModel::unbindBuffers), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.index, c.expected);
    }
}

TEST(Contract, BlendWordSelectsTheFourFactors) {
    RenderState state{};
    setBlendWord(state, 0x1150);
    EXPECT_EQ(state.blendSrcColor, kBlendZero);
    EXPECT_EQ(state.blendDstColor, kBlendOneMinusSrcAlpha);
    EXPECT_EQ(state.blendSrcAlpha, kBlendOne);
    EXPECT_EQ(state.blendDstAlpha, kBlendOne);
    EXPECT_EQ(renderStateBits(state), 0x1150000000ull);

    RenderState same{};
    setBlendFactors(same, kBlendZero, kBlendOneMinusSrcAlpha, kBlendOne, kBlendOne);
    EXPECT_EQ(renderStateBits(same), renderStateBits(state));
}

TEST(Contract, PooledTargetHandleReleasesOnce) {
    cNullGfxContext gfx;
    iRenderTarget* fakeTarget = reinterpret_cast<iRenderTarget*>(&gfx); // only compared, never used
    {
        TempRenderTarget handle(fakeTarget, &gfx);
        gfx.releaseTempRenderTarget(handle);
        EXPECT_EQ(handle.target, nullptr);
        EXPECT_EQ(handle.owner, nullptr);
    }
    EXPECT_EQ(gfx.releases, 1) << "an explicitly released handle must not release again when destroyed";

    {
        TempRenderTarget first(fakeTarget, &gfx);
        TempRenderTarget moved(std::move(first));
        EXPECT_EQ(first.owner, nullptr);
    }
    EXPECT_EQ(gfx.releases, 2) << "a moved-from handle releases nothing";
}

TEST(Contract, ViewportStartsUnsetAndFrameCounterAtZero) {
    cNullGfxContext gfx;
    const int32_t* viewport = gfx.getViewport();
    EXPECT_EQ(viewport[0], -1);
    EXPECT_EQ(viewport[3], -1);
    EXPECT_EQ(gfx.frameCounter, 0);
}

} // namespace

namespace {

// The same layout checks the compiler makes, at run time, so every compiler's build is covered.
TEST(Contract, RenderStateFieldsSitAtTheirBits) {
    struct Case {
        const char* field;
        void (*set)(RenderState&);
        uint64_t bits;
    };
    const Case cases[] = {
        {"depth write", [](RenderState& s) { s.depthWrite = 1; }, 0x1},
        {"depth function", [](RenderState& s) { s.depthFunction = 7; }, 0xE},
        {"clip planes", [](RenderState& s) { s.clipPlanes = 0xF; }, 0xF00},
        {"polygon mode", [](RenderState& s) { s.polygonMode = 3; }, 0x30000},
        {"cull face", [](RenderState& s) { s.cullFace = 1; }, 0x40000},
        {"culled side", [](RenderState& s) { s.cullBack = 1; }, 0x80000},
        {"front face", [](RenderState& s) { s.frontFaceCcw = 1; }, 0x100000},
        {"multisample", [](RenderState& s) { s.multisample = 1; }, 0x200000},
        {"blend source colour", [](RenderState& s) { s.blendSrcColor = 0xF; }, 0xF000000},
        {"blend destination colour", [](RenderState& s) { s.blendDstColor = 0xF; }, 0xF0000000},
        {"blend source alpha", [](RenderState& s) { s.blendSrcAlpha = 0xF; }, 0xF00000000},
        {"blend destination alpha", [](RenderState& s) { s.blendDstAlpha = 0xF; }, 0xF000000000},
        {"colour mask", [](RenderState& s) { s.colorMask = 0xF; }, 0xF0000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        RenderState state{};
        c.set(state);
        EXPECT_EQ(renderStateBits(state), c.bits);
    }
}

} // namespace
