// A fresh temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>

class cTempDir {
public:
    cTempDir();
    ~cTempDir();
    cTempDir(const cTempDir&) = delete;
    cTempDir& operator=(const cTempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // Writes text into a file of the folder and returns its path.
    std::string write(const std::string& name, const std::string& contents) const;

private:
    std::string m_path;
};
