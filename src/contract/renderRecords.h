// The records that cross the host/plug-in boundary with the graphics interface: the packed render
// state, the texture record, the pooled render-target handle and the bounding box. Their layouts are
// binary contracts; the static checks below hold them in place.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class iRenderTarget;
class igfxContext;

// Indices of RenderState's depth-function field.
enum DepthFunctionIndex : uint8_t {
    kDepthLess = 0,
    kDepthLequal = 1,
    kDepthGreater = 2,
    kDepthEqual = 3,
    kDepthGequal = 4,
    kDepthAlways = 5,
};

// Indices of RenderState's blend-factor fields.
enum BlendFactorIndex : uint8_t {
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendSrcColor = 2,
    kBlendOneMinusSrcColor = 3,
    kBlendSrcAlpha = 4,
    kBlendOneMinusSrcAlpha = 5,
    kBlendDstAlpha = 6,
    kBlendOneMinusDstAlpha = 7,
};

// Indices of RenderState's polygon-mode field.
enum PolygonModeIndex : uint8_t { kPolygonFill = 0, kPolygonPoint = 1, kPolygonLine = 2 };

// The packed render state: 8 bytes, bit 0 the least significant bit of each byte. Blending is always
// enabled; ONE/ZERO factors amount to none.
struct RenderState {
    // byte 0
    uint8_t depthWrite : 1;
    uint8_t depthFunction : 3; // DepthFunctionIndex
    uint8_t unused0 : 4;
    // byte 1
    uint8_t clipPlanes : 4; // bit n enables clip plane n
    uint8_t unused1 : 4;
    // byte 2
    uint8_t polygonMode : 2; // PolygonModeIndex
    uint8_t cullFace : 1;
    uint8_t cullBack : 1;     // 0 front faces culled, 1 back faces
    uint8_t frontFaceCcw : 1; // 0 clockwise, 1 counter-clockwise
    uint8_t multisample : 1;
    uint8_t unused2 : 2;
    // byte 3
    uint8_t blendSrcColor : 4; // BlendFactorIndex
    uint8_t blendDstColor : 4;
    // byte 4
    uint8_t blendSrcAlpha : 4;
    uint8_t blendDstAlpha : 4;
    // byte 5
    uint8_t colorMask : 4; // bit 0 red, 1 green, 2 blue, 3 alpha
    uint8_t unused5 : 4;
    // bytes 6 and 7
    uint8_t unused6;
    uint8_t unused7;
};

static_assert(sizeof(RenderState) == 8, "RenderState is 8 bytes");

// The word a render state packs into, byte 0 lowest; equal states have equal words. Constant
// evaluation needs a compiler that can bit_cast bit-fields (GCC, which builds every deliverable).
#if defined(__clang__)
inline uint64_t renderStateBits(const RenderState& state) {
    uint64_t bits = 0;
    std::memcpy(&bits, &state, sizeof(bits));
    return bits;
}
#else
constexpr uint64_t renderStateBits(const RenderState& state) { return std::bit_cast<uint64_t>(state); }
#endif

// Sets the four blend factors (colour source, colour destination, alpha source, alpha destination).
inline void setBlendFactors(RenderState& state, int srcColor, int dstColor, int srcAlpha, int dstAlpha) {
    state.blendSrcColor = static_cast<uint8_t>(srcColor);
    state.blendDstColor = static_cast<uint8_t>(dstColor);
    state.blendSrcAlpha = static_cast<uint8_t>(srcAlpha);
    state.blendDstAlpha = static_cast<uint8_t>(dstAlpha);
}

// Writes bytes 3 and 4 as one little-endian 16-bit value, as plug-ins do: 0x1150 is colour ZERO and
// ONE_MINUS_SRC_ALPHA, alpha ONE and ONE.
inline void setBlendWord(RenderState& state, uint16_t word) {
    unsigned char bytes[sizeof(RenderState)];
    std::memcpy(bytes, &state, sizeof(bytes));
    bytes[3] = static_cast<unsigned char>(word & 0xFF);
    bytes[4] = static_cast<unsigned char>(word >> 8);
    std::memcpy(&state, bytes, sizeof(bytes));
}

#if !defined(__clang__)
namespace renderStateLayout {
constexpr RenderState only(void (*set)(RenderState&)) {
    RenderState s{};
    set(s);
    return s;
}
static_assert(renderStateBits(only([](RenderState& s) { s.depthWrite = 1; })) == 0x1);
static_assert(renderStateBits(only([](RenderState& s) { s.depthFunction = 7; })) == 0xE);
static_assert(renderStateBits(only([](RenderState& s) { s.clipPlanes = 0xF; })) == 0xF00);
static_assert(renderStateBits(only([](RenderState& s) { s.polygonMode = 3; })) == 0x30000);
static_assert(renderStateBits(only([](RenderState& s) { s.cullFace = 1; })) == 0x40000);
static_assert(renderStateBits(only([](RenderState& s) { s.cullBack = 1; })) == 0x80000);
static_assert(renderStateBits(only([](RenderState& s) { s.frontFaceCcw = 1; })) == 0x100000);
static_assert(renderStateBits(only([](RenderState& s) { s.multisample = 1; })) == 0x200000);
static_assert(renderStateBits(only([](RenderState& s) { s.blendSrcColor = 0xF; })) == 0xF000000);
static_assert(renderStateBits(only([](RenderState& s) { s.blendDstColor = 0xF; })) == 0xF0000000);
static_assert(renderStateBits(only([](RenderState& s) { s.blendSrcAlpha = 0xF; })) == 0xF00000000);
static_assert(renderStateBits(only([](RenderState& s) { s.blendDstAlpha = 0xF; })) == 0xF000000000);
static_assert(renderStateBits(only([](RenderState& s) { s.colorMask = 0xF; })) == 0xF0000000000);
} // namespace renderStateLayout
#endif

// A texture as every texture operation returns or takes it. Allocated by the host, never freed
// during the run; plug-ins hold plain pointers and read the fields.
struct Texture {
    uint32_t target = 0;   // GL_TEXTURE_1D, GL_TEXTURE_2D or GL_TEXTURE_3D
    uint32_t name = 0;     // GL texture name
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;    // internal-format index (TextureFormat)
    uint8_t srgb = 0;      // bit 0; never set by the host
    uint32_t spare = 0;
};

static_assert(sizeof(Texture) == 28);
static_assert(offsetof(Texture, target) == 0 && offsetof(Texture, name) == 4 && offsetof(Texture, width) == 8 &&
              offsetof(Texture, height) == 12 && offsetof(Texture, format) == 16 && offsetof(Texture, srgb) == 20 &&
              offsetof(Texture, spare) == 24);

// Handle of a pooled render target. Destroying a handle that still has its owner gives the target
// back to the pool; releasing clears both pointers, so a target goes back once. Move-only.
struct TempRenderTarget {
    iRenderTarget* target = nullptr;
    igfxContext* owner = nullptr;

    TempRenderTarget() = default;
    TempRenderTarget(iRenderTarget* t, igfxContext* o) : target(t), owner(o) {}
    TempRenderTarget(TempRenderTarget&& other) noexcept : target(other.target), owner(other.owner) {
        other.target = nullptr;
        other.owner = nullptr;
    }
    TempRenderTarget& operator=(TempRenderTarget&& other) noexcept;
    TempRenderTarget(const TempRenderTarget&) = delete;
    TempRenderTarget& operator=(const TempRenderTarget&) = delete;
    ~TempRenderTarget();
};

static_assert(sizeof(TempRenderTarget) == 2 * sizeof(void*));

struct BoundingBox {
    float minX = 0.0f;
    float minY = 0.0f;
    float minZ = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    float maxZ = 0.0f;
};

static_assert(sizeof(BoundingBox) == 24);
