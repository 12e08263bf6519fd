#include "colladaWriter.h"

#include <assimp/Exporter.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <memory>

namespace {

// The stamp written as the creation and modification time of every generated file.
constexpr const char* kStamp = "2014-03-24T00:00:00";

aiMesh* toAssimpMesh(const cGenMesh& mesh, const std::string& name) {
    auto* out = new aiMesh();
    out->mName = aiString(name);
    out->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    out->mMaterialIndex = 0;
    const auto vertices = static_cast<unsigned int>(mesh.positions().size());
    out->mNumVertices = vertices;
    out->mVertices = new aiVector3D[vertices];
    out->mNormals = new aiVector3D[vertices];
    out->mTextureCoords[0] = new aiVector3D[vertices];
    out->mNumUVComponents[0] = 2;
    for (unsigned int v = 0; v < vertices; ++v) {
        const Vec3& p = mesh.positions()[v];
        const Vec3& n = mesh.normals()[v];
        const Vec2& t = mesh.uvs()[v];
        out->mVertices[v] = aiVector3D(p.x, p.y, p.z);
        out->mNormals[v] = aiVector3D(n.x, n.y, n.z);
        out->mTextureCoords[0][v] = aiVector3D(t.u, t.v, 0.0f);
    }
    const auto faces = static_cast<unsigned int>(mesh.triangles().size());
    out->mNumFaces = faces;
    out->mFaces = new aiFace[faces];
    for (unsigned int f = 0; f < faces; ++f) {
        out->mFaces[f].mNumIndices = 3;
        out->mFaces[f].mIndices = new unsigned int[3];
        for (int k = 0; k < 3; ++k) {
            out->mFaces[f].mIndices[k] = mesh.triangles()[f][k];
        }
    }
    return out;
}

aiMatrix4x4 restMatrix(const ColladaNode& node) {
    const aiQuaternion q(node.rotation.w, node.rotation.x, node.rotation.y, node.rotation.z);
    return aiMatrix4x4(aiVector3D(1, 1, 1), q, aiVector3D(node.translation.x, node.translation.y, node.translation.z));
}

std::unique_ptr<aiScene> toAssimpScene(const ColladaModel& model) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode(model.name);
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1];
    scene->mMaterials[0] = new aiMaterial();
    const aiString materialName("violet");
    scene->mMaterials[0]->AddProperty(&materialName, AI_MATKEY_NAME);
    const aiColor3D violet(121.0f / 255.0f, 85.0f / 255.0f, 1.0f);
    scene->mMaterials[0]->AddProperty(&violet, 1, AI_MATKEY_COLOR_DIFFUSE);

    std::vector<aiMesh*> meshes;
    std::vector<aiNode*> nodes;
    std::vector<std::vector<aiNode*>> children(model.nodes.size() + 1); // the last entry: the root's
    for (const ColladaNode& source : model.nodes) {
        auto* node = new aiNode(source.name);
        node->mTransformation = restMatrix(source);
        if (!source.mesh.empty()) {
            node->mNumMeshes = 1;
            node->mMeshes = new unsigned int[1]{static_cast<unsigned int>(meshes.size())};
            meshes.push_back(toAssimpMesh(source.mesh, source.name + "-mesh"));
        }
        const bool underRoot = source.parent < 0 || static_cast<size_t>(source.parent) >= nodes.size();
        node->mParent = underRoot ? scene->mRootNode : nodes[static_cast<size_t>(source.parent)];
        children[underRoot ? model.nodes.size() : static_cast<size_t>(source.parent)].push_back(node);
        nodes.push_back(node);
    }
    for (size_t i = 0; i <= nodes.size(); ++i) {
        aiNode* parent = i < nodes.size() ? nodes[i] : scene->mRootNode;
        if (!children[i].empty()) {
            parent->mNumChildren = static_cast<unsigned int>(children[i].size());
            parent->mChildren = new aiNode*[children[i].size()];
            std::copy(children[i].begin(), children[i].end(), parent->mChildren);
        }
    }
    scene->mNumMeshes = static_cast<unsigned int>(meshes.size());
    scene->mMeshes = new aiMesh*[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), scene->mMeshes);

    std::vector<aiNodeAnim*> channels;
    for (const ColladaNode& source : model.nodes) {
        if (source.keys.size() < 2) {
            continue;
        }
        auto* channel = new aiNodeAnim();
        channel->mNodeName = aiString(source.name);
        const auto count = static_cast<unsigned int>(source.keys.size());
        channel->mNumPositionKeys = channel->mNumRotationKeys = channel->mNumScalingKeys = count;
        channel->mPositionKeys = new aiVectorKey[count];
        channel->mRotationKeys = new aiQuatKey[count];
        channel->mScalingKeys = new aiVectorKey[count];
        for (unsigned int k = 0; k < count; ++k) {
            const NodeKey& key = source.keys[k];
            channel->mPositionKeys[k] = aiVectorKey(key.time, aiVector3D(key.position.x, key.position.y, key.position.z));
            channel->mRotationKeys[k] =
                aiQuatKey(key.time, aiQuaternion(key.rotation.w, key.rotation.x, key.rotation.y, key.rotation.z));
            channel->mScalingKeys[k] = aiVectorKey(key.time, aiVector3D(key.scale.x, key.scale.y, key.scale.z));
        }
        channels.push_back(channel);
    }
    if (!channels.empty()) {
        auto* animation = new aiAnimation();
        animation->mName = aiString(model.name + "-anim");
        animation->mDuration = model.duration;
        animation->mTicksPerSecond = model.ticksPerSecond;
        animation->mNumChannels = static_cast<unsigned int>(channels.size());
        animation->mChannels = new aiNodeAnim*[channels.size()];
        std::copy(channels.begin(), channels.end(), animation->mChannels);
        scene->mNumAnimations = 1;
        scene->mAnimations = new aiAnimation*[1]{animation};
    }
    scene->mMetaData = aiMetadata::Alloc(1);
    scene->mMetaData->Set(0, "Created", aiString(kStamp));
    return scene;
}

} // namespace

std::string colladaText(const ColladaModel& model, std::string* error) {
    const std::unique_ptr<aiScene> scene = toAssimpScene(model);
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "collada");
    if (blob == nullptr) {
        *error = "the COLLADA exporter failed on " + model.name + ": " + exporter.GetErrorString();
        return {};
    }
    std::string text(static_cast<const char*>(blob->data), blob->size);
    // The modification stamp is always the clock's; replace it with the fixed one.
    const size_t open = text.find("<modified>");
    const size_t close = text.find("</modified>");
    if (open != std::string::npos && close != std::string::npos && close > open) {
        text.replace(open + 10, close - open - 10, kStamp);
    }
    return text;
}
