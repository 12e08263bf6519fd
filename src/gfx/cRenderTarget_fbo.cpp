// Framebuffer targets: attachment, completeness report, binding with viewport save and restore.
#include "gfx/cRenderTarget_fbo.h"

#include "contract/igfxContext.h"
#include "contract/textureFormat.h"
#include "gfx/gl/glTable.h"
#include "gfx/textures.h"

#include <iostream>
#include <unordered_map>

namespace {

std::unordered_map<int64_t, uint32_t>& depthStencilTable() {
    static auto* table = new std::unordered_map<int64_t, uint32_t>;
    return *table;
}

} // namespace

uint32_t sharedDepthStencil(int32_t width, int32_t height) {
    const auto found = depthStencilTable().find(renderTargetSizeKey(width, height));
    return found != depthStencilTable().end() ? found->second : 0;
}

cRenderTarget_fbo::~cRenderTarget_fbo() {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_texture != nullptr) {
        gl.glBindTexture(m_texture->target, 0);
    }
    gl.glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture != nullptr) {
        gl.glDeleteTextures(1, &m_texture->name);
    }
    if (m_ownsTexture) {
        delete m_texture;
    }
}

void cRenderTarget_fbo::initWithTexture(igfxContext* /*gfx*/, Texture* texture, bool withDepth) {
    m_texture = texture;
    gl.glGenFramebuffers(1, &m_framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    if (isDepthFormat(texture->format)) {
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, texture->target, texture->name, 0);
        gl.glDrawBuffer(GL_NONE);
        gl.glReadBuffer(GL_NONE);
    } else {
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture->target, texture->name, 0);
        gl.glDrawBuffer(GL_COLOR_ATTACHMENT0);
        gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    if (!checkComplete()) {
        dump();
    }
    if (withDepth) {
        const int64_t key = renderTargetSizeKey(texture->width, texture->height);
        auto found = depthStencilTable().find(key);
        if (found == depthStencilTable().end()) {
            uint32_t renderbuffer = 0;
            gl.glGenRenderbuffers(1, &renderbuffer);
            gl.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, texture->width, texture->height);
            found = depthStencilTable().emplace(key, renderbuffer).first;
        }
        m_depthStencil = found->second;
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
        if (!checkComplete()) {
            dump();
        }
    }
    m_hasDepth = withDepth;
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glBindTexture(texture->target, 0);
}

void cRenderTarget_fbo::initWithSize(igfxContext* gfx, int32_t width, int32_t height, bool withDepth) {
    Texture* colour = createTexture2D(width, height, kFormatBGRA8, kFormatRGBA8, kWrapClampToEdge, nullptr);
    initWithTexture(gfx, colour, withDepth);
    m_ownsTexture = true;
}

void cRenderTarget_fbo::bind(igfxContext* gfx, int32_t clearFlags) {
    const int32_t* viewport = gfx->getViewport();
    for (int i = 0; i < 4; ++i) {
        m_savedViewport[i] = viewport[i];
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    const int32_t zero = 0;
    gfx->setViewport(zero, zero, m_texture->width, m_texture->height);
    gfx->clear(clearFlags);
}

void cRenderTarget_fbo::unbind(igfxContext* gfx) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gfx->setViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
}

bool cRenderTarget_fbo::checkComplete() const {
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    switch (status) {
    case GL_FRAMEBUFFER_COMPLETE:
        return true;
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        std::cerr << "FRAMEBUFFER_INCOMPLETE_ATTACHMENT" << std::endl;
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        std::cerr << "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT" << std::endl;
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        std::cerr << "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER" << std::endl;
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        std::cerr << "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER" << std::endl;
        break;
    case GL_FRAMEBUFFER_UNSUPPORTED:
        std::cerr << "## ERRR, recieved GL_FRAMEBUFFER_UNSUPPORTED" << std::endl;
        std::cerr << "(if you programmed this, you should probably choose a different fbo-format!\n"
                     "... if not, your graphics-card probably just plain sucks)"
                  << std::endl;
        break;
    default:
        std::cerr << "## ERRR, FBO error" << std::endl;
        break;
    }
    return false;
}

void cRenderTarget_fbo::dump() const {
    std::cerr << "\nframebuffer_gl: " << m_framebuffer << std::endl;
    std::cerr << "renderbuffer_gl: " << m_depthStencil << std::endl;
    std::cerr << "texture:" << std::endl;
    std::cerr << "\ttextarget: " << (m_texture->target == GL_TEXTURE_2D ? "GL_TEXTURE_2D" : "UNKNOWN") << std::endl;
    std::cerr << "\tsize: " << m_texture->width << "x" << m_texture->height << std::endl;
    std::cerr << "\tinternal_format: " << textureFormatName(m_texture->format) << std::endl;
    std::cerr << "\ttexid_gl: " << m_texture->name << std::endl;
    std::cerr << "\tsrgb: " << ((m_texture->srgb & 1) != 0 ? "true" : "false") << std::endl;
    std::cerr << "\twith" << (m_hasDepth ? "" : "out") << " depth" << std::endl;
}
