// Assimp's scene turned into the engine's tables. Assimp validates what it imports, but nothing here
// trusts it further than it must: every index and pointer is checked before it is followed, and the
// node tree is walked with an explicit stack so a deep file cannot exhaust the call stack.
#include "mesh_files/sceneImport.h"

#include "mesh_files/sceneAnimation.h"

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <utility>

static_assert(kSceneImportFlags == (aiProcessPreset_TargetRealtime_MaxQuality | aiProcess_Debone),
              "the import flags are TargetRealtime_MaxQuality plus Debone");

namespace {

std::string textOf(const aiString& s) {
    return std::string(s.data, std::min<size_t>(s.length, size_t{MAXLEN} - 1));
}

// Assimp's row-major matrix, transposed into column-major storage.
Matrix4 columnMajor(const aiMatrix4x4& m) {
    aiMatrix4x4 t = m;
    aiTransposeMatrix4(&t);
    return Matrix4{t.a1, t.a2, t.a3, t.a4, t.b1, t.b2, t.b3, t.b4,
                   t.c1, t.c2, t.c3, t.c4, t.d1, t.d2, t.d3, t.d4};
}

SceneMesh convertMesh(const aiMesh& mesh) {
    SceneMesh out;
    out.materialIndex = mesh.mMaterialIndex;
    const unsigned int vertices = mesh.mVertices != nullptr ? mesh.mNumVertices : 0;
    out.indices.reserve(static_cast<size_t>(mesh.mNumFaces) * 3);
    for (unsigned int f = 0; f < mesh.mNumFaces && mesh.mFaces != nullptr; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Points and lines share a mesh with triangles only when sorting by type did not run.
        if (face.mNumIndices != 3 || face.mIndices == nullptr || face.mIndices[0] >= vertices ||
            face.mIndices[1] >= vertices || face.mIndices[2] >= vertices) {
            continue;
        }
        out.indices.insert(out.indices.end(), face.mIndices, face.mIndices + 3);
    }
    out.positions.reserve(static_cast<size_t>(vertices) * 3);
    for (unsigned int v = 0; v < vertices; ++v) {
        const aiVector3D& p = mesh.mVertices[v];
        out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
    }
    if (mesh.mNormals != nullptr) {
        MeshAttribute normals{kAttributeNormals, {}};
        normals.values.reserve(static_cast<size_t>(vertices) * 3);
        for (unsigned int v = 0; v < vertices; ++v) {
            const aiVector3D& n = mesh.mNormals[v];
            normals.values.insert(normals.values.end(), {n.x, n.y, n.z});
        }
        out.attributes.push_back(std::move(normals));
    }
    for (const int set : {0, 1}) {
        if (mesh.mTextureCoords[set] != nullptr) {
            MeshAttribute coordinates{set == 0 ? kAttributeTexCoords0 : kAttributeTexCoords1, {}};
            coordinates.values.reserve(static_cast<size_t>(vertices) * 2);
            for (unsigned int v = 0; v < vertices; ++v) {
                const aiVector3D& uv = mesh.mTextureCoords[set][v];
                coordinates.values.insert(coordinates.values.end(), {uv.x, uv.y});
            }
            out.attributes.push_back(std::move(coordinates));
        }
    }
    return out;
}

void convertNodes(const aiScene& source, cImportedScene& scene) {
    if (source.mRootNode == nullptr) {
        return;
    }
    // Pre-order: a node, then each child subtree in child order (children pushed last to first).
    std::vector<std::pair<const aiNode*, int32_t>> pending{{source.mRootNode, -1}};
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const int32_t index = scene.addNode(textOf(node->mName), parent, columnMajor(node->mTransformation));
        for (unsigned int k = 0; k < node->mNumMeshes && node->mMeshes != nullptr; ++k) {
            const unsigned int m = node->mMeshes[k];
            if (m >= source.mNumMeshes || source.mMeshes == nullptr || source.mMeshes[m] == nullptr) {
                continue;
            }
            const aiMesh& mesh = *source.mMeshes[m];
            if (mesh.mNumFaces > 0 && (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0) {
                scene.addMesh(index, convertMesh(mesh));
                if (mesh.mColors[0] != nullptr && mesh.mNumVertices > 0) {
                    std::cout << "# WARN: mesh \"" << textOf(mesh.mName)
                              << "\" has vertex-colors, but not read...\n";
                }
            }
            if (mesh.mNumBones > 0) {
                std::cout << "# warn: \"" << textOf(mesh.mName) << "\" has bones, but not read...\n";
            }
        }
        for (unsigned int c = node->mNumChildren; c > 0 && node->mChildren != nullptr; --c) {
            if (node->mChildren[c - 1] != nullptr) {
                pending.emplace_back(node->mChildren[c - 1], index);
            }
        }
    }
}

// A key list's times divided by the longest duration, and its values as floats.
template <typename Key> std::vector<float> keyTimes(const Key* keys, unsigned int count, double duration) {
    std::vector<float> times(count, 0.0f);
    for (unsigned int k = 0; k < count; ++k) {
        times[k] = static_cast<float>(keys[k].mTime / duration);
    }
    return times;
}

SceneChannel resampleChannel(const aiNodeAnim& channel, double duration) {
    SceneChannel out;
    out.nodeName = textOf(channel.mNodeName);
    const unsigned int positionKeys = channel.mPositionKeys != nullptr ? channel.mNumPositionKeys : 0;
    const unsigned int rotationKeys = channel.mRotationKeys != nullptr ? channel.mNumRotationKeys : 0;
    const unsigned int scalingKeys = channel.mScalingKeys != nullptr ? channel.mNumScalingKeys : 0;
    const std::vector<float> positionTimes = keyTimes(channel.mPositionKeys, positionKeys, duration);
    const std::vector<float> rotationTimes = keyTimes(channel.mRotationKeys, rotationKeys, duration);
    const std::vector<float> scalingTimes = keyTimes(channel.mScalingKeys, scalingKeys, duration);

    for (const std::vector<float>* list : {&positionTimes, &rotationTimes, &scalingTimes}) {
        for (const float t : *list) {
            // A time that is not a number cannot be ordered; it is left out rather than break the sort.
            if (std::isfinite(t)) {
                out.times.push_back(t);
            }
        }
    }
    std::sort(out.times.begin(), out.times.end());
    out.times.erase(std::unique(out.times.begin(), out.times.end()), out.times.end());

    for (const float t : out.times) {
        float p[3] = {0.0f, 0.0f, 0.0f};
        if (positionKeys > 0) {
            const KeyPair k = findKeys(positionTimes.data(), positionKeys, t);
            const aiVector3D& a = channel.mPositionKeys[k.i].mValue;
            const aiVector3D& b = channel.mPositionKeys[k.j].mValue;
            p[0] = a.x + k.f * (b.x - a.x);
            p[1] = a.y + k.f * (b.y - a.y);
            p[2] = a.z + k.f * (b.z - a.z);
        }
        float s[3] = {1.0f, 1.0f, 1.0f};
        if (scalingKeys > 0) {
            const KeyPair k = findKeys(scalingTimes.data(), scalingKeys, t);
            const aiVector3D& a = channel.mScalingKeys[k.i].mValue;
            const aiVector3D& b = channel.mScalingKeys[k.j].mValue;
            s[0] = a.x + k.f * (b.x - a.x);
            s[1] = a.y + k.f * (b.y - a.y);
            s[2] = a.z + k.f * (b.z - a.z);
        }
        float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (rotationKeys > 0) {
            const KeyPair k = findKeys(rotationTimes.data(), rotationKeys, t);
            const aiQuaternion& a = channel.mRotationKeys[k.i].mValue;
            const aiQuaternion& b = channel.mRotationKeys[k.j].mValue;
            const float qa[4] = {a.x, a.y, a.z, a.w};
            const float qb[4] = {b.x, b.y, b.z, b.w};
            slerp(qa, qb, k.f, q);
        }
        out.positions.insert(out.positions.end(), p, p + 3);
        out.scalings.insert(out.scalings.end(), s, s + 3);
        out.rotations.insert(out.rotations.end(), q, q + 4);
    }
    return out;
}

void convertAnimations(const aiScene& source, cImportedScene& scene) {
    if (source.mNumAnimations == 0 || source.mAnimations == nullptr) {
        return;
    }
    double duration = 0.0;
    size_t channels = 0;
    for (unsigned int a = 0; a < source.mNumAnimations; ++a) {
        if (const aiAnimation* animation = source.mAnimations[a]) {
            duration = std::max(duration, animation->mDuration);
            channels += animation->mChannels != nullptr ? animation->mNumChannels : 0;
        }
    }
    std::cout << "num anims: " << channels << "\n";
    // Without a positive, finite length there is nothing to normalise by; the times stay in ticks.
    if (!(duration > 0.0) || !std::isfinite(duration)) {
        duration = 1.0;
    }
    for (unsigned int a = 0; a < source.mNumAnimations; ++a) {
        const aiAnimation* animation = source.mAnimations[a];
        if (animation == nullptr) {
            continue;
        }
        for (unsigned int c = 0; c < animation->mNumChannels && animation->mChannels != nullptr; ++c) {
            if (animation->mChannels[c] != nullptr) {
                scene.addChannel(resampleChannel(*animation->mChannels[c], duration));
            }
        }
        if (animation->mNumMeshChannels > 0 && animation->mMeshChannels != nullptr) {
            std::cout << " ## WARN: " << animation->mNumMeshChannels
                      << " animated meshchannels found, not read...\n";
            for (unsigned int m = 0; m < animation->mNumMeshChannels; ++m) {
                const aiMeshAnim* meshChannel = animation->mMeshChannels[m];
                std::cout << "aiMeshAnim \"" << (meshChannel != nullptr ? textOf(meshChannel->mName) : "")
                          << "\"\n";
            }
        }
    }
}

} // namespace

std::unique_ptr<cImportedScene> convertScene(const aiScene& source) {
    auto scene = std::make_unique<cImportedScene>();
    convertNodes(source, *scene);
    convertAnimations(source, *scene);
    return scene;
}

std::string sceneImportFailureLine(const std::string& path) {
    return "## ERRR: couldn't find model \"" + path + "\"";
}

std::unique_ptr<cImportedScene> tryImportScene(const std::string& path) {
    aiLogStream console = aiGetPredefinedLogStream(aiDefaultLogStream_STDOUT, nullptr);
    aiAttachLogStream(&console);
    aiLogStream file = aiGetPredefinedLogStream(aiDefaultLogStream_FILE, "bin/assimp_log.txt");
    aiAttachLogStream(&file);
    const aiScene* source = aiImportFile(path.c_str(), kSceneImportFlags);
    if (source == nullptr) {
        aiDetachAllLogStreams();
        return nullptr;
    }
    std::cout << " read file " << path << "\n";
    std::unique_ptr<cImportedScene> scene = convertScene(*source);
    aiReleaseImport(source);
    aiDetachAllLogStreams();
    return scene;
}

std::unique_ptr<cImportedScene> importScene(const std::string& path) {
    std::unique_ptr<cImportedScene> scene = tryImportScene(path);
    if (scene == nullptr) {
        std::cout << sceneImportFailureLine(path) << std::endl;
        std::exit(-1);
    }
    return scene;
}

const aiScene* sceneBounds(const std::string& path, float minimum[3], float maximum[3], float centre[3]) {
    for (int c = 0; c < 3; ++c) {
        minimum[c] = maximum[c] = centre[c] = 0.0f;
    }
    const aiScene* source = aiImportFile(path.c_str(), kSceneImportFlags);
    if (source == nullptr || source->mRootNode == nullptr) {
        return source;
    }
    bool any = false;
    std::vector<std::pair<const aiNode*, Matrix4>> pending{{source->mRootNode, identityTransform()}};
    while (!pending.empty()) {
        const auto [node, parentWorld] = pending.back();
        pending.pop_back();
        const Matrix4 world = multiply(parentWorld, columnMajor(node->mTransformation));
        for (unsigned int k = 0; k < node->mNumMeshes && node->mMeshes != nullptr; ++k) {
            const unsigned int m = node->mMeshes[k];
            if (m >= source->mNumMeshes || source->mMeshes == nullptr || source->mMeshes[m] == nullptr ||
                source->mMeshes[m]->mVertices == nullptr) {
                continue;
            }
            const aiMesh& mesh = *source->mMeshes[m];
            for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
                const aiVector3D& p = mesh.mVertices[v];
                for (int r = 0; r < 3; ++r) {
                    const float value =
                        world[r] * p.x + world[4 + r] * p.y + world[8 + r] * p.z + world[12 + r];
                    minimum[r] = any ? std::min(minimum[r], value) : value;
                    maximum[r] = any ? std::max(maximum[r], value) : value;
                }
                any = true;
            }
        }
        for (unsigned int c = 0; c < node->mNumChildren && node->mChildren != nullptr; ++c) {
            if (node->mChildren[c] != nullptr) {
                pending.emplace_back(node->mChildren[c], world);
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        centre[c] = 0.5f * (minimum[c] + maximum[c]);
    }
    return source;
}
