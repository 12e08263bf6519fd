// Shader program registry: compiles and links GLSL files behind a fixed "#version" line, keeps one
// program per name for the life of the context, and sorts each program's active uniforms into the
// tables scenes address by position. Build failures are reported on standard output and leave the
// name registered with no program, so a broken shader is reported once, not every frame.
#include "gfx/cProgramRegistry.h"

#include "host/fileHelpers.h"

#include <algorithm>
#include <array>
#include <iostream>

namespace {

// Every stage gets this as its first source string, so a shader file must not carry its own
// "#version" line: GLSL allows nothing but comments and whitespace before the directive, and a
// second one fails to compile.
const char* const kVersionLine = "#version 330 core\n";
// Printed right after the stage name or "Linking", with no space or newline before the driver's
// log text.
const char* const kInfoLogLabel = "## InfoLog:";

// Bounds of the buffer uniform names are read into: drivers have reported 0 for the longest name,
// and a huge value must not turn into a huge allocation.
constexpr GLint kMinUniformNameBuffer = 256;
// Example: a reported longest name of 0 or 40 gives a 256-byte buffer, and 10000 gives 4096, so
// names longer than 4095 characters are cut short.
constexpr GLint kMaxUniformNameBuffer = 4096;

// Decides which of a program's three uniform tables an active uniform goes into; a uniform of
// class None gets no position and cannot be set through the registry.
enum class UniformClass { Vector, Matrix, Sampler, None };

// Only these float, matrix and sampler types are sorted. GL_INT, GL_BOOL, GL_FLOAT_MAT4x3 and
// every other type fall through to None.
UniformClass classOf(GLenum type) {
    switch (type) {
    case GL_FLOAT:
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3:
    case GL_FLOAT_VEC4:
        return UniformClass::Vector;
    case GL_FLOAT_MAT2:
    case GL_FLOAT_MAT3:
    case GL_FLOAT_MAT4:
    case GL_FLOAT_MAT3x4:
        return UniformClass::Matrix;
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW:
        return UniformClass::Sampler;
    default:
        return UniformClass::None;
    }
}

// Bind target for a recorded sampler type, used by setTextureAt so a cube sampler gets
// GL_TEXTURE_CUBE_MAP rather than a 2D binding.
GLenum targetOf(GLenum samplerType) {
    switch (samplerType) {
    case GL_SAMPLER_1D:
        return GL_TEXTURE_1D;
    case GL_SAMPLER_3D:
        return GL_TEXTURE_3D;
    case GL_SAMPLER_CUBE:
        return GL_TEXTURE_CUBE_MAP;
    default: // GL_SAMPLER_2D and GL_SAMPLER_2D_SHADOW; no other type is ever recorded
        return GL_TEXTURE_2D;
    }
}

// The names returned here are log text only and are never passed back to GL.
const char* stageName(GLenum type) {
    switch (type) {
    case GL_VERTEX_SHADER:
        return "GL_VERTEX_SHADER_ARB";
    case GL_FRAGMENT_SHADER:
        return "GL_FRAGMENT_SHADER_ARB";
    case GL_GEOMETRY_SHADER:
        return "GL_GEOMETRY_SHADER_ARB";
    default:
        return "unknown";
    }
}

// Length of the text up to its terminator, never looking past limit characters.
size_t terminatedLength(const GLchar* text, GLint limit) {
    // std::find returns text + limit when no terminator is found, so a limit of 5 with no zero
    // byte gives 5.
    return static_cast<size_t>(std::find(text, text + limit, '\0') - text);
}

// The info log of a shader or program. The reported length only sizes the buffer; the text is taken
// up to its terminator inside the buffer, whatever length the driver claims to have written.
std::string infoLog(GLuint object, decltype(gl.glGetShaderiv) getParameter,
                    decltype(gl.glGetShaderInfoLog) getLog) {
    GLint size = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &size);
    // A length of 0 means there is no log, and 1 means only the terminator, so both give an empty
    // string.
    if (size <= 1) {
        return std::string();
    }
    // GL writes at most size characters, so the extra zeroed byte at buffer[size] is never
    // touched.
    std::vector<GLchar> buffer(static_cast<size_t>(size) + 1, '\0');
    GLsizei written = 0;
    getLog(object, size, &written, buffer.data());
    // Example: with size 6 and a driver that writes "error" plus its terminator, the string is the
    // five characters before the zero, whatever written claims.
    return std::string(buffer.data(), terminatedLength(buffer.data(), size));
}

// Compiles one stage into *shader. False (with nothing left to delete) when the file cannot be read
// or does not compile.
bool compileStage(GLenum type, const std::string& path, const char* preamble, GLuint* shader) {
    *shader = 0;
    // The shader is created before the file is read, so a read failure must delete it again.
    const GLuint created = gl.glCreateShader(type);
    std::string text;
    if (!readWholeFile(path, text)) {
        gl.glDeleteShader(created);
        return false;
    }
    // GL joins the strings with nothing in between: version line, then preamble, then the file
    // text. A preamble without a trailing newline therefore runs into the file's first line.
    const GLchar* withPreamble[] = {kVersionLine, preamble, text.c_str()};
    const GLchar* withoutPreamble[] = {kVersionLine, text.c_str()};
    if (preamble != nullptr) {
        gl.glShaderSource(created, 3, withPreamble, nullptr);
    } else {
        gl.glShaderSource(created, 2, withoutPreamble, nullptr);
    }
    gl.glCompileShader(created);

    GLint status = GL_FALSE;
    gl.glGetShaderiv(created, GL_COMPILE_STATUS, &status);
    // On failure the path is logged, then the stage name and log. The shader is deleted and
    // *shader stays 0, which compileAndLink relies on.
    if (status == GL_FALSE) {
        std::cout << "## ERRR: compilation of " + path + " failed" << std::endl;
        const std::string log = infoLog(created, gl.glGetShaderiv, gl.glGetShaderInfoLog);
        if (!log.empty()) {
            std::cout << "# " + std::string(stageName(type)) + "\n" + kInfoLogLabel + log << std::endl;
        }
        gl.glDeleteShader(created);
        return false;
    }
    *shader = created;
    return true;
}

// Compiles every stage (so one run reports every broken file) and links them; 0 on any failure.
GLuint compileAndLink(const std::string& vertexPath, const std::string& geometryPath,
                      const std::string& fragmentPath, const char* preamble) {
    // An empty geometry path makes a two-stage program.
    const bool hasGeometry = !geometryPath.empty();
    GLuint vertex = 0;
    GLuint fragment = 0;
    GLuint geometry = 0;
    bool compiled = compileStage(GL_VERTEX_SHADER, vertexPath, preamble, &vertex);
    // compileStage is the left operand, so it still runs after an earlier stage failed; every
    // broken file is compiled and logged in the same run.
    compiled = compileStage(GL_FRAGMENT_SHADER, fragmentPath, preamble, &fragment) && compiled;
    if (hasGeometry) {
        compiled = compileStage(GL_GEOMETRY_SHADER, geometryPath, preamble, &geometry) && compiled;
    }
    if (!compiled) {
        // The stages that did compile are of no use without the others.
        for (const GLuint shader : {vertex, fragment, geometry}) {
            if (shader != 0) {
                gl.glDeleteShader(shader);
            }
        }
        return 0;
    }

    // Attaching happens only after all stages compiled, so every handle attached below is
    // non-zero.
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, vertex);
    gl.glAttachShader(program, fragment);
    if (hasGeometry) {
        gl.glAttachShader(program, geometry);
    }
    // Flagged for deletion now; GL frees them once they are detached or the program goes.
    gl.glDeleteShader(vertex);
    gl.glDeleteShader(fragment);
    if (hasGeometry) {
        gl.glDeleteShader(geometry);
    }
    gl.glLinkProgram(program);

    GLint status = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    // On success the shaders are detached, and the earlier delete flags free them at once. On
    // failure they stay attached and go with glDeleteProgram below.
    if (status != GL_FALSE) {
        gl.glDetachShader(program, vertex);
        gl.glDetachShader(program, fragment);
        if (hasGeometry) {
            gl.glDetachShader(program, geometry);
        }
        // The success line names only the vertex and fragment paths, even when there is a geometry
        // stage.
        std::cout << "# info: compiled " + vertexPath + " " + fragmentPath << std::endl;
        return program;
    }
    // The geometry path is printed even when it is empty, which leaves an empty tab-separated
    // field.
    std::cout << "## ERRR: linking of \n\t" + vertexPath + "\t" + geometryPath + "\t" + fragmentPath +
                     "\nfailed"
              << std::endl;
    const std::string log = infoLog(program, gl.glGetProgramiv, gl.glGetProgramInfoLog);
    if (!log.empty()) {
        std::cout << std::string("Linking") + kInfoLogLabel + log << std::endl;
    }
    // Returning 0 tells build to reset the entry to empty tables.
    gl.glDeleteProgram(program);
    return 0;
}

// Returns the first index whose name matches, counted in the order readUniforms filled the table.
// A null name gives -1 without searching.
int32_t positionIn(const std::vector<std::string>& names, const char* name) {
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// A bounds-checked lookup. Negative positions, including the -1 of a failed lookup, and positions
// past the end give null, so callers can pass lookup results on directly.
template <typename T> const T* at(const std::vector<T>& table, int32_t position) {
    if (position < 0 || static_cast<size_t>(position) >= table.size()) {
        return nullptr;
    }
    return &table[static_cast<size_t>(position)];
}

// The upper-left columns x rows of a column-major 4x4 matrix, packed column-major.
template <size_t Columns, size_t Rows> std::array<float, Columns * Rows> upperLeft(const float* matrix) {
    std::array<float, Columns * Rows> part{};
    for (size_t column = 0; column < Columns; ++column) {
        for (size_t row = 0; row < Rows; ++row) {
            // Example for 3x3: column 1, row 2 reads matrix[6] (column 1 of a 4-row layout) and
            // writes part[5].
            part[column * Rows + row] = matrix[column * 4 + row];
        }
    }
    return part;
}

} // namespace

// GL takes a uniform only through the call of its own type and size; any other call is refused
// with GL_INVALID_OPERATION and leaves the uniform as it was.
void cProgramRegistry::sendVector(const Uniform& uniform, const float* values) {
    switch (uniform.type) {
    case GL_FLOAT:
        // Each call reads exactly as many floats as the type has. A vec3 reads values[0..2] and
        // ignores the fourth of the four floats callers pass.
        gl.glUniform1fv(uniform.location, 1, values);
        break;
    case GL_FLOAT_VEC2:
        gl.glUniform2fv(uniform.location, 1, values);
        break;
    case GL_FLOAT_VEC3:
        gl.glUniform3fv(uniform.location, 1, values);
        break;
    default:
        // The vectors table holds only types that classOf marks Vector, so the default case is
        // GL_FLOAT_VEC4.
        gl.glUniform4fv(uniform.location, 1, values);
        break;
    }
}

void cProgramRegistry::sendMatrix(const Uniform& uniform, const float* values) {
    // Example: a mat2 takes values[0], [1], [4] and [5], the upper-left 2x2 of the column-major
    // 4x4. The default case is GL_FLOAT_MAT4, the only other Matrix type recorded.
    switch (uniform.type) {
    case GL_FLOAT_MAT2:
        gl.glUniformMatrix2fv(uniform.location, 1, GL_FALSE, upperLeft<2, 2>(values).data());
        break;
    case GL_FLOAT_MAT3:
        gl.glUniformMatrix3fv(uniform.location, 1, GL_FALSE, upperLeft<3, 3>(values).data());
        break;
    case GL_FLOAT_MAT3x4:
        // Three columns of four rows: the first twelve values as they are.
        gl.glUniformMatrix3x4fv(uniform.location, 1, GL_FALSE, values);
        break;
    default:
        gl.glUniformMatrix4fv(uniform.location, 1, GL_FALSE, values);
        break;
    }
}

void cProgramRegistry::initialise() {
    // Builds the default program only when the name is not yet registered, so a second call does
    // nothing.
    if (find(kDefaultProgram) < 0) {
        create(kDefaultProgram, kDefaultVertexPath, "", kDefaultFragmentPath, nullptr);
    }
}

int32_t cProgramRegistry::find(const std::string& name) const {
    // A linear search over the names. Because create pushes a name and its entry together, the
    // position is also the index into m_entries.
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t cProgramRegistry::create(const std::string& name, const std::string& vertexPath,
                                 const std::string& geometryPath, const std::string& fragmentPath,
                                 const char* preamble) {
    // A name that is taken returns its index even if the paths or preamble given now differ;
    // nothing is rebuilt.
    const int32_t existing = find(name);
    if (existing >= 0) {
        return existing;
    }
    // The name and an empty entry are pushed before building, so the index exists even when the
    // build fails; a failed entry keeps program 0 and empty tables.
    m_names.push_back(name);
    m_entries.emplace_back();
    const int32_t index = static_cast<int32_t>(m_names.size() - 1);
    // The record stores "" for a null preamble, while build still receives the raw pointer that
    // decides how many source strings are sent.
    build(index,
          SourceRecord{name, preamble != nullptr ? preamble : "", vertexPath, geometryPath, fragmentPath},
          preamble);
    return index;
}

void cProgramRegistry::loadProgramWithPreamble(const std::string& name, const std::string& vertexPath,
                                               const std::string& fragmentPath, const char* preamble) {
    // When hasProgram says no because the stored preamble differs, create still finds the name and
    // returns without building again.
    if (!hasProgram(name, preamble)) {
        create(name, vertexPath, "", fragmentPath, preamble);
    }
}

int32_t cProgramRegistry::loadProgramWithGeometry(const std::string& name, const std::string& vertexPath,
                                                  const std::string& geometryPath,
                                                  const std::string& fragmentPath) {
    // hasProgram only looks at m_sources. A name whose build stopped at a missing file is absent
    // there, but create then finds it in m_names and returns its index.
    if (hasProgram(name, nullptr)) {
        return find(name);
    }
    return create(name, vertexPath, geometryPath, fragmentPath, nullptr);
}

int32_t cProgramRegistry::loadProgram(const std::string& name, const std::string& vertexPath,
                                      const std::string& fragmentPath) {
    if (hasProgram(name, nullptr)) {
        return find(name);
    }
    return create(name, vertexPath, "", fragmentPath, nullptr);
}

bool cProgramRegistry::hasProgram(const std::string& name, const char* preamble) const {
    // m_sources gets a name only once build gets past the file checks; a name registered in
    // m_names may be missing here.
    const auto source = m_sources.find(name);
    if (source == m_sources.end()) {
        return false;
    }
    // Example: a program made with preamble "#define A\n" answers true for nullptr and for
    // "#define A\n", but false for "".
    return preamble == nullptr || source->second.preamble == preamble;
}

void cProgramRegistry::build(int32_t index, const SourceRecord& source, const char* preamble) {
    // These are pointers into source, valid only during this call.
    std::vector<const std::string*> required = {&source.vertexPath, &source.fragmentPath};
    if (!source.geometryPath.empty()) {
        required.push_back(&source.geometryPath);
    }
    for (const std::string* path : required) {
        // The first missing file ends the build before any GL call. The entry, including any
        // program it held, is left as it was, and the source is not recorded.
        if (!fileExists(*path)) {
            std::cout << "## ERRR: shader-file not found \"" + *path + "\"" << std::endl;
            return;
        }
    }

    ProgramEntry& entry = m_entries[static_cast<size_t>(index)];
    // Deletes a program already held at this index before replacing it. Entries that create has
    // just added hold 0 and skip this.
    if (entry.program != 0) {
        gl.glDeleteProgram(entry.program);
    }
    entry.program = compileAndLink(source.vertexPath, source.geometryPath, source.fragmentPath, preamble);
    if (entry.program != 0) {
        readUniforms(entry);
    } else {
        // The old locations mean nothing now; empty tables make every setter a no-op.
        entry = ProgramEntry{};
    }
    // insert_or_assign replaces the record of a rebuilt name instead of keeping the first one.
    m_sources.insert_or_assign(source.name, source);
}

void cProgramRegistry::readUniforms(ProgramEntry& entry) {
    // The tables are cleared first, so rebuilding an entry does not append to positions left from
    // the old program.
    entry.vectorNames.clear();
    entry.matrixNames.clear();
    entry.samplerNames.clear();
    entry.vectors.clear();
    entry.matrices.clear();
    entry.samplers.clear();

    GLint active = 0;
    GLint longest = 0;
    gl.glGetProgramiv(entry.program, GL_ACTIVE_UNIFORMS, &active);
    gl.glGetProgramiv(entry.program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The clamp bounds the length passed to GL and the allocation, whatever the driver reports.
    const GLint bufferSize = std::clamp(longest, kMinUniformNameBuffer, kMaxUniformNameBuffer);
    std::vector<GLchar> buffer(static_cast<size_t>(bufferSize), '\0');

    for (GLint i = 0; i < active; ++i) {
        // The buffer is zeroed again for each uniform, so a shorter name cannot pick up the tail
        // of the previous, longer one.
        std::fill(buffer.begin(), buffer.end(), '\0');
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(entry.program, static_cast<GLuint>(i), bufferSize, &length, &size, &type,
                              buffer.data());
        // The terminator inside the buffer ends the name, not the length the driver claims.
        const std::string name(buffer.data(), terminatedLength(buffer.data(), bufferSize - 1));
        // The location is queried by name, because a uniform's index i and its location are
        // separate numbers in GL.
        const GLint location = gl.glGetUniformLocation(entry.program, name.c_str());
        switch (classOf(type)) {
        case UniformClass::Vector:
            entry.vectorNames.push_back(name);
            entry.vectors.push_back(Uniform{type, location});
            break;
        case UniformClass::Matrix:
            entry.matrixNames.push_back(name);
            entry.matrices.push_back(Uniform{type, location});
            break;
        case UniformClass::Sampler:
            entry.samplerNames.push_back(name);
            // Texture units are numbered in the order samplers are found: the first is unit 0, the
            // third unit 2. A program with more than eight samplers uses units that useProgram
            // does not clear.
            entry.samplers.push_back(Sampler{location, type, static_cast<GLint>(entry.samplers.size())});
            break;
        case UniformClass::None:
            break;
        }
    }
}

const cProgramRegistry::ProgramEntry* cProgramRegistry::entryAt(int32_t index) const {
    return at(m_entries, index);
}

GLuint cProgramRegistry::glProgram(int32_t index) const {
    const ProgramEntry* entry = entryAt(index);
    return entry != nullptr ? entry->program : 0;
}

void cProgramRegistry::useProgram(int32_t index) {
    // Selecting the program already current skips both glUseProgram and the texture unbinding.
    if (index == m_current) {
        return;
    }
    const ProgramEntry* entry = entryAt(index);
    // An unknown index, including the -1 from find, leaves the current program and m_current as
    // they were.
    if (entry == nullptr) {
        return;
    }
    // An entry whose build failed holds 0, so this leaves no program in use, but m_current still
    // records the index.
    gl.glUseProgram(entry->program);
    // Textures left bound by the previous program would otherwise be sampled by this one.
    for (GLenum unit = 0; unit < kClearedTextureUnits; ++unit) {
        gl.glActiveTexture(GL_TEXTURE0 + unit);
        for (const GLenum target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP}) {
            gl.glBindTexture(target, 0);
        }
    }
    // Unit 0 is left active, the state setTextureAt also restores.
    gl.glActiveTexture(GL_TEXTURE0);
    m_current = index;
}

void cProgramRegistry::useProgramByName(const char* name) {
    if (name != nullptr) {
        // A name that is not found gives -1, which useProgram ignores.
        useProgram(find(name));
    }
}

// The program argument is unnamed and unused; the sampler position is looked up in the current
// program's table.
void cProgramRegistry::setTextureAt(int32_t, int32_t sampler, const Texture* texture) {
    const ProgramEntry* entry = currentEntry();
    if (texture == nullptr || entry == nullptr) {
        return;
    }
    const Sampler* slot = at(entry->samplers, sampler);
    if (slot == nullptr) {
        return;
    }
    // The sampler uniform is pointed at its unit, then the texture is bound there on the sampler's
    // target, e.g. GL_TEXTURE_CUBE_MAP for a cube sampler.
    gl.glUniform1i(slot->location, slot->unit);
    gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot->unit));
    gl.glBindTexture(targetOf(slot->type), texture->name);
    // Unit 0 is made active again, matching what useProgram leaves.
    gl.glActiveTexture(GL_TEXTURE0);
}

void cProgramRegistry::setMatrixAt(int32_t, int32_t matrix, const float* values) {
    const ProgramEntry* entry = currentEntry();
    if (values == nullptr || entry == nullptr) {
        return;
    }
    // A position outside the current program's matrix table, such as one taken from another
    // program's larger table, is ignored silently.
    if (const Uniform* uniform = at(entry->matrices, matrix)) {
        sendMatrix(*uniform, values);
    }
}

void cProgramRegistry::setVectorAt(int32_t, int32_t vector, const float* values) {
    const ProgramEntry* entry = currentEntry();
    if (values == nullptr || entry == nullptr) {
        return;
    }
    if (const Uniform* uniform = at(entry->vectors, vector)) {
        sendVector(*uniform, values);
    }
}

int32_t cProgramRegistry::currentNamed(const char* setter, const std::string& program,
                                       const std::string& uniform) const {
    const int32_t index = find(program);
    // An unknown name (index -1) also counts as not in use and is logged the same way.
    if (index < 0 || index != m_current) {
        // Positions belong to the named program's tables; set in another program they would land
        // on an unrelated uniform.
        std::cerr << "## ERRR: " << setter << "(\"" << program << "\", \"" << uniform
                  << "\"): not the program in use" << std::endl;
        return -1;
    }
    return index;
}

void cProgramRegistry::setTexture(const std::string& program, const std::string& uniform,
                                  const Texture* texture) {
    const int32_t index = currentNamed("setTexture", program, uniform);
    // After a -1 from currentNamed, samplerIndex also gives -1, so the only effect is the log
    // line.
    const int32_t position = samplerIndex(index, uniform.c_str());
    if (position >= 0) {
        setTextureAt(index, position, texture);
    }
}

void cProgramRegistry::setMatrix(const std::string& program, const std::string& uniform,
                                 const float* values) {
    const int32_t index = currentNamed("setMatrix", program, uniform);
    const int32_t position = matrixIndex(index, uniform.c_str());
    if (position >= 0) {
        setMatrixAt(index, position, values);
    }
}

void cProgramRegistry::setVector(const std::string& program, const std::string& uniform,
                                 const float* values) {
    const int32_t index = currentNamed("setVector", program, uniform);
    const int32_t position = vectorIndex(index, uniform.c_str());
    if (position >= 0) {
        setVectorAt(index, position, values);
    }
}

int32_t cProgramRegistry::vectorIndex(int32_t program, const char* uniform) const {
    const ProgramEntry* entry = entryAt(program);
    // An entry with program 0 gives -1 without consulting its names, so an index is never handed
    // out for a failed build.
    return entry != nullptr && entry->program != 0 ? positionIn(entry->vectorNames, uniform) : -1;
}

int32_t cProgramRegistry::matrixIndex(int32_t program, const char* uniform) const {
    const ProgramEntry* entry = entryAt(program);
    return entry != nullptr && entry->program != 0 ? positionIn(entry->matrixNames, uniform) : -1;
}

int32_t cProgramRegistry::samplerIndex(int32_t program, const char* uniform) const {
    const ProgramEntry* entry = entryAt(program);
    return entry != nullptr && entry->program != 0 ? positionIn(entry->samplerNames, uniform) : -1;
}
