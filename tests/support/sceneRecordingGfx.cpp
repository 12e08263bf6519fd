// The scene-facing recording graphics context.
#include "support/sceneRecordingGfx.h"

#include <cstdio>
#include <sstream>

namespace {

// Same "%g" form the post-effect recorder uses, e.g. 0.25 prints "0.25".
std::string floatText(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// textureLabel returns a reference, so the "null" label needs static storage.
const std::string kNullLabel = "null";

} // namespace

// Builds one transcript line. The op comes first, then the name, the detail in brackets, "#" plus
// number, each value, and the program in parentheses, each only when set. The state word always
// ends the line as 16 hex digits.
std::string SceneGfxEvent::text() const {
    std::ostringstream line;
    line << op;
    if (!name.empty()) {
        line << " " << name;
    }
    if (!detail.empty()) {
        line << " [" << detail << "]";
    }
    // -1 means the event has no number; 0 still prints as "#0".
    if (number != -1) {
        line << " #" << number;
    }
    for (float value : values) {
        line << " " << floatText(value);
    }
    if (!program.empty()) {
        line << " (program " << program << ")";
    }
    char state[32];
    std::snprintf(state, sizeof(state), " state=%016llx", static_cast<unsigned long long>(this->state));
    line << state;
    return line.str();
}

// A fake target that does not own its texture: the context's m_textures holds it, or the caller
// does for createRenderTarget.
class cSceneRecordingGfx::cFakeTarget final : public iRenderTarget {
public:
    cFakeTarget(cSceneRecordingGfx* owner, std::string label, Texture* texture)
        : m_owner(owner), m_label(std::move(label)), m_texture(texture) {}
    void initWithTexture(igfxContext*, Texture*, bool) override {}
    void initWithSize(igfxContext*, int32_t, int32_t, bool) override {}
    void bind(igfxContext* gfx, int32_t clearFlags) override {
        // Records the bind with the clear flags as its number. It then sets the viewport to the
        // texture's size through gfx, which on this context adds a setViewport event.
        m_owner->record("bind", m_label).number = clearFlags;
        const int32_t zero = 0;
        gfx->setViewport(zero, zero, m_texture->width, m_texture->height);
    }
    void unbind(igfxContext*) override { m_owner->record("unbind", m_label); }
    Texture* texture() override { return m_texture; }
    const std::string& label() const { return m_label; }

private:
    cSceneRecordingGfx* m_owner;
    std::string m_label;
    Texture* m_texture;
};

// A fake model that records each draw under its name. It reports one part and an empty bounding
// box.
class cSceneRecordingGfx::cFakeModel final : public iModel {
public:
    cFakeModel(cSceneRecordingGfx* owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}
    void draw(igfxContext*) override { m_owner->record("drawModel", m_name); }
    void drawParts(igfxContext*, int32_t count, const int32_t* parts) override {
        SceneGfxEvent& event = m_owner->record("drawModelParts", m_name);
        for (int32_t i = 0; i < count; ++i) {
            // Part indices are kept as floats in values, so they print in the transcript.
            event.values.push_back(static_cast<float>(parts[i]));
        }
    }
    int32_t partCount() override { return 1; }
    BoundingBox boundingBox() override { return {}; }
    void drawPart(igfxContext*, int32_t part) override { m_owner->record("drawModelPart", m_name).number = part; }
    void bindBuffers() override {}
    void unbindBuffers() override {}

private:
    cSceneRecordingGfx* m_owner;
    std::string m_name;
};

cSceneRecordingGfx::cSceneRecordingGfx(int32_t width, int32_t height) : m_width(width), m_height(height) {
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

cSceneRecordingGfx::~cSceneRecordingGfx() = default;

// Stamps each event with the current program name and the pending render-state bits. It returns
// the stored event so callers can fill in number, values or detail. The reference holds only until
// the next record, since push_back may reallocate events.
SceneGfxEvent& cSceneRecordingGfx::record(const std::string& op, const std::string& name) {
    SceneGfxEvent event;
    event.op = op;
    event.name = name;
    event.program = m_currentProgram;
    event.state = renderStateBits(m_pending);
    events.push_back(std::move(event));
    return events.back();
}

std::vector<SceneGfxEvent> cSceneRecordingGfx::eventsOf(const std::string& op) const {
    std::vector<SceneGfxEvent> found;
    for (const SceneGfxEvent& event : events) {
        if (event.op == op) {
            found.push_back(event);
        }
    }
    return found;
}

std::vector<float> cSceneRecordingGfx::lastValues(const std::string& op, const std::string& uniform) const {
    // Searches from the end, so the newest matching event wins. No match gives an empty vector,
    // just as a match without values does.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (event->op == op && event->name == uniform) {
            return event->values;
        }
    }
    return {};
}

std::string cSceneRecordingGfx::transcript() const {
    std::string text;
    for (const SceneGfxEvent& event : events) {
        text += event.text();
        text += '\n';
    }
    return text;
}

const std::string& cSceneRecordingGfx::textureLabel(const Texture* texture) const {
    // Null and any pointer this context did not make both label as "null".
    if (texture == nullptr) {
        return kNullLabel;
    }
    const auto found = m_textureLabels.find(texture);
    return found != m_textureLabels.end() ? found->second : kNullLabel;
}

void cSceneRecordingGfx::setClearColor(float r, float g, float b, float a) {
    record("setClearColor").values = {r, g, b, a};
}

void cSceneRecordingGfx::setClearDepth(float depth) { record("setClearDepth").values = {depth}; }

void cSceneRecordingGfx::clear(int32_t flags) { record("clear").number = flags; }

void cSceneRecordingGfx::setViewport(const int32_t& x, const int32_t& y, const int32_t& width, const int32_t& height) {
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
    // The viewport is kept for later reads and recorded as four floats.
    record("setViewport").values = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                    static_cast<float>(height)};
}

void cSceneRecordingGfx::recordDraw(const char* kind, int32_t count) {
    // kind becomes the name and count the number, e.g. ("triangles", 6) yields "draw triangles
    // #6", then the program part if one is set and the state.
    record("draw", kind).number = count;
}

void cSceneRecordingGfx::drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                                  const float& v) {
    SceneGfxEvent& event = record("draw", "quad");
    event.number = 4;
    event.values = {x0, y0, x1, y1, u, v};
}

void cSceneRecordingGfx::drawFullscreenQuadUV(const float& u, const float& v) {
    SceneGfxEvent& event = record("draw", "fullscreenQuadUV");
    event.number = 4;
    event.values = {u, v};
}

// The push event is recorded before saving, so it carries the state being saved.
void cSceneRecordingGfx::pushRenderState() {
    record("pushRenderState");
    m_stack.push_back(m_pending);
}

void cSceneRecordingGfx::popRenderState() {
    // Restores before recording, so the popRenderState event carries the restored word. Popping an
    // empty stack keeps the pending state and is still recorded.
    if (!m_stack.empty()) {
        m_pending = m_stack.back();
        m_stack.pop_back();
    }
    record("popRenderState");
}

// Linear search; a program's position in m_programs is its handle.
int32_t cSceneRecordingGfx::programIndex(const std::string& name) const {
    for (size_t i = 0; i < m_programs.size(); ++i) {
        if (m_programs[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t cSceneRecordingGfx::registerProgram(const std::string& name, const std::string& paths) {
    // Loading a name again reuses its index instead of adding a duplicate, yet each load records
    // another loadProgram event. The paths go into detail and the index into number.
    int32_t index = programIndex(name);
    if (index < 0) {
        m_programs.push_back(name);
        index = static_cast<int32_t>(m_programs.size()) - 1;
    }
    SceneGfxEvent& event = record("loadProgram", name);
    event.detail = paths;
    event.number = index;
    return index;
}

void cSceneRecordingGfx::loadProgramWithPreamble(const std::string& name, const std::string& vertex,
                                                 const std::string& fragment, const char* preamble) {
    // The preamble is appended after " +", e.g. "a.vs b.fs +X"; a null preamble adds nothing.
    registerProgram(name, vertex + " " + fragment + (preamble != nullptr ? std::string(" +") + preamble : ""));
}

int32_t cSceneRecordingGfx::loadProgramWithGeometry(const std::string& name, const std::string& vertex,
                                                    const std::string& geometry, const std::string& fragment) {
    return registerProgram(name, vertex + " " + geometry + " " + fragment);
}

int32_t cSceneRecordingGfx::loadProgram(const std::string& name, const std::string& vertex,
                                        const std::string& fragment) {
    return registerProgram(name, vertex + " " + fragment);
}

void cSceneRecordingGfx::useProgram(int32_t program) {
    m_currentIndex = program;
    // Out-of-range handles, including -1 from the null base, show as "#" plus the number, e.g.
    // useProgram(7) with two programs shows "#7".
    m_currentProgram = (program >= 0 && program < static_cast<int32_t>(m_programs.size()))
                           ? m_programs[static_cast<size_t>(program)]
                           : "#" + std::to_string(program);
    record("useProgram", m_currentProgram).number = program;
}

void cSceneRecordingGfx::useProgramByName(const char* name) {
    // An unknown name is kept as given but gets index -1, so uniformName then finds no table for
    // it.
    m_currentIndex = programIndex(name);
    m_currentProgram = name;
    record("useProgram", m_currentProgram).number = m_currentIndex;
}

int32_t cSceneRecordingGfx::uniformIndex(int32_t program, char kind, const char* uniform) {
    // Each (program, kind) pair has its own list, and an index is the order of first request. The
    // first name asked gets 0 and the next new name 1, and asking again returns the same index.
    // Unknown names are added, so this never returns -1.
    std::vector<std::string>& names = m_uniforms[{program, kind}];
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == uniform) {
            return static_cast<int32_t>(i);
        }
    }
    names.emplace_back(uniform);
    return static_cast<int32_t>(names.size()) - 1;
}

std::string cSceneRecordingGfx::uniformName(char kind, int32_t index) const {
    // Looks in the table of the program last selected by useProgram, not the program argument the
    // *At setters receive. An index that is not there prints as "#" plus the index.
    const auto found = m_uniforms.find({m_currentIndex, kind});
    if (found == m_uniforms.end() || index < 0 || index >= static_cast<int32_t>(found->second.size())) {
        return "#" + std::to_string(index);
    }
    return found->second[static_cast<size_t>(index)];
}

void cSceneRecordingGfx::recordUniform(const char* op, const std::string& program, const std::string& uniform,
                                       const float* values, int count) {
    SceneGfxEvent& event = record(op, uniform);
    event.program = program;
    // setTexture passes null, so its event keeps an empty values list.
    if (values != nullptr) {
        event.values.assign(values, values + count);
    }
}

void cSceneRecordingGfx::setTextureAt(int32_t, int32_t sampler, const Texture* texture) {
    // The program argument is ignored; the sampler is named against the current program.
    setTexture(m_currentProgram, uniformName('s', sampler), texture);
}

void cSceneRecordingGfx::setMatrixAt(int32_t, int32_t matrix, const float* values) {
    setMatrix(m_currentProgram, uniformName('m', matrix), values);
}

void cSceneRecordingGfx::setVectorAt(int32_t, int32_t vector, const float* values) {
    setVector(m_currentProgram, uniformName('v', vector), values);
}

void cSceneRecordingGfx::setTexture(const std::string& program, const std::string& uniform, const Texture* texture) {
    recordUniform("setTexture", program, uniform, nullptr, 0);
    // events.back() is the event recordUniform has just added.
    events.back().detail = textureLabel(texture);
}

void cSceneRecordingGfx::setMatrix(const std::string& program, const std::string& uniform, const float* values) {
    // Reads 16 floats from the caller's pointer, against 4 for a vector.
    recordUniform("setMatrix", program, uniform, values, 16);
}

void cSceneRecordingGfx::setVector(const std::string& program, const std::string& uniform, const float* values) {
    recordUniform("setVector", program, uniform, values, 4);
}

iModel* cSceneRecordingGfx::addModel(const std::string& name, const std::string& path) {
    // Each call is recorded. A second addModel with the same name returns the existing fake, so
    // its pointer stays stable, and the new path appears only in the event.
    record("addModel", name).detail = path;
    auto& slot = m_models[name];
    if (!slot) {
        slot = std::make_unique<cFakeModel>(this, name);
    }
    return slot.get();
}

iModel* cSceneRecordingGfx::model(const std::string& name) {
    const auto found = m_models.find(name);
    // Unlike addModel, records nothing, and gives null for names never added.
    return found != m_models.end() ? found->second.get() : nullptr;
}

Texture* cSceneRecordingGfx::newTexture(const std::string& label, int32_t width, int32_t height) {
    auto texture = std::make_unique<Texture>();
    texture->target = 0x0DE1; // GL_TEXTURE_2D
    // Names run 1, 2, 3 in creation order across loaded, created, target and depth textures.
    texture->name = static_cast<uint32_t>(m_textures.size()) + 1;
    texture->width = width;
    texture->height = height;
    m_textures.push_back(std::move(texture));
    // textureLabel reads this map, so setTexture and createRenderTarget events show this label.
    m_textureLabels[m_textures.back().get()] = label;
    return m_textures.back().get();
}

Texture* cSceneRecordingGfx::loadTexture(const std::string& path, int32_t mipmap, int32_t wrap, int32_t compressed,
                                         int32_t dimensions) {
    SceneGfxEvent& event = record("loadTexture", path);
    event.values = {static_cast<float>(mipmap), static_cast<float>(wrap), static_cast<float>(compressed),
                    static_cast<float>(dimensions)};
    return newTexture(path, 256, 256);
}

Texture* cSceneRecordingGfx::createTexture1D(int32_t width, int32_t, int32_t, const void*) {
    // The label numbers the texture about to be made: with 2 textures held it is "texture1D:3",
    // matching name 3. A 1D texture has height 1.
    const std::string label = "texture1D:" + std::to_string(m_textures.size() + 1);
    record("createTexture", label);
    return newTexture(label, width, 1);
}

Texture* cSceneRecordingGfx::createTexture2D(int32_t width, int32_t height, int32_t, int32_t, int32_t, const void*) {
    const std::string label = "texture2D:" + std::to_string(m_textures.size() + 1);
    record("createTexture", label);
    return newTexture(label, width, height);
}

Texture* cSceneRecordingGfx::createTexture3D(int32_t width, int32_t height, int32_t, int32_t, int32_t, const void*) {
    const std::string label = "texture3D:" + std::to_string(m_textures.size() + 1);
    record("createTexture", label);
    // Only width and height are kept; the remaining size arguments are dropped.
    return newTexture(label, width, height);
}

cSceneRecordingGfx::cFakeTarget* cSceneRecordingGfx::newTarget(int32_t width, int32_t height) {
    // The label counts every target, temporary or created, so labels never repeat. A temporary
    // target's texture shares the target's label.
    const std::string label = "rt" + std::to_string(m_targets.size() + 1);
    m_targets.push_back(std::make_unique<cFakeTarget>(this, label, newTexture(label, width, height)));
    return m_targets.back().get();
}

TempRenderTarget cSceneRecordingGfx::tempRenderTarget(int32_t width, int32_t height) {
    cFakeTarget* target = newTarget(width, height);
    record("tempRenderTarget", target->label()).values = {static_cast<float>(width), static_cast<float>(height)};
    ++m_outstanding;
    return TempRenderTarget(target, this);
}

TempRenderTarget cSceneRecordingGfx::tempRenderTargetScaled(int32_t divisor) {
    // Integer division of the size given at construction, e.g. 1280x720 with divisor 4 gives
    // 320x180. No separate event is recorded for the scaled request.
    return tempRenderTarget(m_width / divisor, m_height / divisor);
}

iRenderTarget* cSceneRecordingGfx::createRenderTarget(Texture* texture, bool withDepth) {
    // The caller's texture is used as is, and its label goes into detail. withDepth is recorded as
    // number 1 or 0, and the target is not counted as outstanding.
    const std::string label = "rt" + std::to_string(m_targets.size() + 1);
    m_targets.push_back(std::make_unique<cFakeTarget>(this, label, texture));
    SceneGfxEvent& event = record("createRenderTarget", label);
    event.detail = textureLabel(texture);
    event.number = withDepth ? 1 : 0;
    return m_targets.back().get();
}

void cSceneRecordingGfx::releaseTempRenderTarget(TempRenderTarget& handle) {
    // An empty handle is recorded as "releaseTempRenderTarget null" and leaves the count alone, so
    // a double release shows in the transcript.
    if (handle.target == nullptr) {
        record("releaseTempRenderTarget", "null");
        return;
    }
    record("releaseTempRenderTarget", static_cast<cFakeTarget*>(handle.target)->label());
    --m_outstanding;
    handle.target = nullptr;
    handle.owner = nullptr;
}

Texture* cSceneRecordingGfx::depthTexture(iRenderTarget* target) {
    // A null target gives "depth:null". Every call makes a new texture of the whole screen's size,
    // whatever the target's size.
    const std::string label = "depth:" + (target != nullptr ? static_cast<cFakeTarget*>(target)->label() : kNullLabel);
    record("depthTexture", label);
    return newTexture(label, m_width, m_height);
}
