#include "store/RecordFileCheck.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

RecordFileCheck::RecordFileCheck(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        m_state = State::Missing;
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        m_state = State::Damaged;
        m_problem = "not a regular file";
        return;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        m_state = State::Damaged;
        m_problem = "cannot read its size: " + error.message();
        return;
    }
    if (size == 0) {
        m_state = State::Empty;
        return;
    }
    m_blocks = (size + 255) / 256;
    // The engine only ever writes whole blocks; a partial one is a cut-off write or a
    // file of another kind.
    if (size % 256 != 0) {
        m_state = State::Damaged;
        m_problem = "its length (" + std::to_string(size) + " bytes) is not a whole number of 256-byte blocks";
        return;
    }
    unsigned char header[4] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file || std::fread(header, 1, sizeof(header), file) != sizeof(header)) {
        if (file)
            std::fclose(file);
        m_state = State::Damaged;
        m_problem = "its header cannot be read";
        return;
    }
    std::fclose(file);
    if (header[0] != 1 || header[1] != 0 || header[2] != 0 || header[3] != 0) {
        m_state = State::Damaged;
        m_problem = "its header is not the header of a record file";
        return;
    }
    m_state = State::Valid;
}
