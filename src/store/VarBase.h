#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CVarData;

// One record file: 256-byte blocks, block 0 the header with the next id, every other
// block free or part of a record (see the engine's implementation notes in VarBase.cpp).
// The file is opened on demand and closed when the last pending operation ends; every
// block transfer holds a byte-range lock on exactly its blocks, so several processes
// can share the file. Failures show string 29022 through the message sink and answer
// false; nothing throws.
class CVarBase
{
public:
    explicit CVarBase(std::string fileName = "daten.vdt");
    virtual ~CVarBase();
    CVarBase(const CVarBase&) = delete;
    CVarBase& operator=(const CVarBase&) = delete;

    virtual bool Open();
    virtual bool IsOpen() const;
    virtual void Close();
    virtual std::string GetFileName() const;
    virtual uint32_t GetBlockCount();

    void SetFileName(const std::string& fileName);
    bool DeleteFile();

    // The id the next added record receives (reads the header; 0 when it can't).
    uint32_t PeekNextId();

private:
    friend class CVarData;
    struct Impl;
    Impl* m_impl;
};

// The book's shared store; its file name is set at start-up to daten/kelvor4.vdt below
// the base folder.
CVarBase& GetGlobalBase();
