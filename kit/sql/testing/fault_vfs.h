#pragma once

#include <sqlite3.h>

#include <cstring>

namespace kit::testing {

// A file system that fills up or breaks on demand, for tests: wraps the default SQLite VFS and,
// while told to, fails every write, truncation and sync of a file with the given code (SQLITE_FULL
// as a full disk answers, SQLITE_IOERR_WRITE as a failing one), as SQLite's own tests inject I/O
// faults. Registered as the default VFS while it lives, so every connection opened meanwhile (the
// code under test opens its own) goes through it. Reads always work. One at a time.
class FaultVfs {
public:
    FaultVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "kit-fault";
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FaultVfs::open;
        std::memset(&methods_, 0, sizeof methods_);
        methods_.iVersion = 3;
        methods_.xClose = [](sqlite3_file* f) {
            const int rc = inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
            f->pMethods = nullptr;
            return rc;
        };
        methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return inner(f)->pMethods->xRead(inner(f), data, amount, offset);
        };
        methods_.xWrite = [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
            if (const int refused = owner(f)->refusal()) return refused;
            return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
        };
        methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            if (const int refused = owner(f)->refusal()) return refused;
            return inner(f)->pMethods->xTruncate(inner(f), size);
        };
        methods_.xSync = [](sqlite3_file* f, int flags) {
            if (const int refused = owner(f)->refusal()) return refused == SQLITE_FULL ? SQLITE_IOERR_FSYNC : refused;
            return inner(f)->pMethods->xSync(inner(f), flags);
        };
        methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); };
        methods_.xLock = [](sqlite3_file* f, int level) { return inner(f)->pMethods->xLock(inner(f), level); };
        methods_.xUnlock = [](sqlite3_file* f, int level) { return inner(f)->pMethods->xUnlock(inner(f), level); };
        methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); };
        methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); };
        methods_.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        methods_.xDeviceCharacteristics = [](sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); };
        methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out);
        };
        methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags); };
        methods_.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag); };
        // Memory-mapped I/O would write around xWrite; without these SQLite reads and writes.
        methods_.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
            *out = nullptr;
            return SQLITE_OK;
        };
        methods_.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    // Every write from now on fails with `code` until allowWrites().
    void failWrites(int code = SQLITE_FULL) { code_ = code; }
    void allowWrites() { code_ = SQLITE_OK; }
    // How many writes, truncations and syncs were refused so far.
    int refused() const { return refused_; }

private:
    struct File {
        sqlite3_file base;
        FaultVfs* owner;
    };
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }
    static FaultVfs* owner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->owner; }
    int refusal() {
        if (code_ == SQLITE_OK) return SQLITE_OK;
        ++refused_;
        return code_;
    }
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<FaultVfs*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->owner = self;
        const int rc = self->real_->xOpen(self->real_, name, inner(f), flags, outFlags);
        if (rc == SQLITE_OK && inner(f)->pMethods) file->base.pMethods = &self->methods_;
        return rc;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    int code_ = SQLITE_OK;
    int refused_ = 0;
};

}  // namespace kit::testing
