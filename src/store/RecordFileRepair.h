#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The repair of a damaged record file, run only when the user chose it. It first copies the
// file aside unchanged, then, under an exclusive lock on the whole file, sets to zero every
// block that belongs to no complete record (and the records whose id is bad), takes back
// the moving mark of a record's only copy, fills a block the file ends inside of with zeros
// and writes a header whose next id is one above the highest id found (never below an
// intact header's). Every complete record stays where it is, unchanged. What is to change
// is what RecordFileCheck plans, scanned again under the lock.
struct RecordFileRepairResult
{
    bool ok = false;
    // Where the unchanged copy went (empty when it could not be made).
    std::string copyPath;
    // What failed: errno and the file it concerns (the copy or the book).
    int error = 0;
    std::string errorPath;
    uint32_t blocksCleared = 0;
    uint32_t nextId = 0;
};

// "<path>.damaged-YYYYMMDD-HHMMSS" in local time.
std::string damagedCopyPath(const std::string& path, std::time_t now);

// Repairs the file at path after copying it to copyPath (a name that exists already gets
// "-2", "-3" ... appended; the result says the name used). Nothing is changed when the copy
// cannot be made whole. A file without damage is left alone (ok, nothing cleared, no copy).
RecordFileRepairResult RepairRecordFile(const std::string& path, const std::string& copyPath);

// Only the copy: before something replaces a damaged file (a restored backup), what could
// still be read of it is kept beside it. ok when the copy is whole (result.copyPath names it).
RecordFileRepairResult CopyRecordFileAside(const std::string& path, const std::string& copyPath);
