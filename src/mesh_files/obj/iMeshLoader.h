// The interface every mesh-file loader of the engine offers: read a file, triangulate its polygons,
// make one index per vertex or smooth normals. A second base carries the loaded data's lifetime, so
// a loader can be held and destroyed through either view.
#pragma once

#include <string>

class iMeshLoader {
public:
    virtual ~iMeshLoader() = default;
    virtual void load_file(const std::string& path) = 0;
    virtual void triangulate() = 0;
    virtual void unify_indices() = 0;
    virtual void smooth_normals() = 0;
};

class iMeshLoader_data {
public:
    virtual ~iMeshLoader_data() = default;
};
