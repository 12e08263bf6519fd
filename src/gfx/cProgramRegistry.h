// The shader programs of one graphics context: built once per name from GLSL files (with an optional
// preamble), addressed by index or name, with their active uniforms sorted into vectors, matrices and
// samplers so scenes can set them by position. The graphics context forwards its program operations
// here.
#pragma once

#include "contract/renderRecords.h"
#include "gfx/gl/glTable.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class cProgramRegistry {
public:
    // The program every context has, made by initialise().
    static constexpr const char* kDefaultProgram = "default_shader";
    static constexpr const char* kDefaultVertexPath = "data/shaders/default.vert";
    static constexpr const char* kDefaultFragmentPath = "data/shaders/default.frag";
    // useProgram unbinds every target on this many texture units.
    static constexpr GLenum kClearedTextureUnits = 8;

    void initialise();

    // Position of the named program, -1 when there is none.
    int32_t find(const std::string& name) const;
    // Registers and builds the program unless the name is taken, whose index it then returns as it is.
    // The index is returned whether or not the build succeeded.
    int32_t create(const std::string& name, const std::string& vertexPath, const std::string& geometryPath,
                   const std::string& fragmentPath, const char* preamble);

    void loadProgramWithPreamble(const std::string& name, const std::string& vertexPath,
                                 const std::string& fragmentPath, const char* preamble);
    int32_t loadProgramWithGeometry(const std::string& name, const std::string& vertexPath,
                                    const std::string& geometryPath, const std::string& fragmentPath);
    int32_t loadProgram(const std::string& name, const std::string& vertexPath,
                        const std::string& fragmentPath);
    // A null preamble asks only whether the name is known; otherwise the stored preamble must match.
    bool hasProgram(const std::string& name, const char* preamble) const;

    void useProgram(int32_t index);
    void useProgramByName(const char* name);

    // These act on the current program's tables; the program argument is only the caller's label.
    // Values are four floats (a vector) or a column-major 4x4 matrix; a uniform of a smaller type
    // takes the first floats, or the upper-left part of the matrix.
    void setTextureAt(int32_t program, int32_t sampler, const Texture* texture);
    void setMatrixAt(int32_t program, int32_t matrix, const float* values);
    void setVectorAt(int32_t program, int32_t vector, const float* values);

    // By names: the named program must be the one in use; otherwise nothing is set and one line is
    // logged.
    void setTexture(const std::string& program, const std::string& uniform, const Texture* texture);
    void setMatrix(const std::string& program, const std::string& uniform, const float* values);
    void setVector(const std::string& program, const std::string& uniform, const float* values);

    // Position of the uniform in the program's list of its class; -1 when absent or the program is unusable.
    int32_t vectorIndex(int32_t program, const char* uniform) const;
    int32_t matrixIndex(int32_t program, const char* uniform) const;
    int32_t samplerIndex(int32_t program, const char* uniform) const;

    int32_t current() const { return m_current; }
    // The GL program at the index; 0 for an unknown index or a failed build.
    GLuint glProgram(int32_t index) const;
    size_t count() const { return m_names.size(); }

private:
    struct SourceRecord {
        std::string name;
        std::string preamble; // empty when made without one
        std::string vertexPath;
        std::string geometryPath; // empty when there is no geometry stage
        std::string fragmentPath;
    };

    struct Uniform {
        GLenum type = 0;
        GLint location = -1;
    };

    struct Sampler {
        GLint location = -1;
        GLenum type = 0;
        GLint unit = 0;
    };

    struct ProgramEntry {
        std::vector<std::string> vectorNames;
        std::vector<std::string> matrixNames;
        std::vector<std::string> samplerNames;
        std::vector<Uniform> vectors;
        std::vector<Uniform> matrices;
        std::vector<Sampler> samplers;
        GLuint program = 0;
    };

    // preamble is the caller's pointer: null sends no preamble string at all, "" sends an empty one.
    void build(int32_t index, const SourceRecord& source, const char* preamble);
    static void readUniforms(ProgramEntry& entry);
    static void sendVector(const Uniform& uniform, const float* values);
    static void sendMatrix(const Uniform& uniform, const float* values);
    // The index of the named program when it is the one in use; -1 after a log line otherwise.
    int32_t currentNamed(const char* setter, const std::string& program, const std::string& uniform) const;
    const ProgramEntry* entryAt(int32_t index) const;
    const ProgramEntry* currentEntry() const { return entryAt(m_current); }

    std::map<std::string, SourceRecord> m_sources;
    std::vector<std::string> m_names;
    std::vector<ProgramEntry> m_entries;
    int32_t m_current = -1;
};
