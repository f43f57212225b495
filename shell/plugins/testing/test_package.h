#pragma once

#include <filesystem>
#include <string>

namespace shell::testing {

// A fresh folder removed with everything in it when the object goes.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A .tar.gz shaped like a real package: bin/quelt-desk (a script printing `version`), a version
// file and, when asked, `payload_bytes` of random (incompressible) data.
std::filesystem::path make_package(const std::filesystem::path& dir, const std::string& version,
                                   bool with_program = true, std::size_t payload_bytes = 0);
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace shell::testing
