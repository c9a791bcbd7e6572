#pragma once
// A SQLite VFS in front of the default one that fails on purpose, the way a full disk or a failing
// medium does: while a fault is set, writes or syncs of the files under a folder give its error.
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

class TFailingVfs {
public:
    // FolderSyncFails: a journal under the folder is removed (the commit lands) but the flush of its
    // folder fails, so the commit is not confirmed. SharedMemoryFails: a write-ahead log's shared
    // memory cannot be mapped. WriteFails: a write gives an I/O error, as a failing medium does.
    // Counted from the write SetAtWrite names: DiskFullFromWrite, writes
    // that grow a file fail as on a disk without room (a page rewritten in place still goes);
    // IoErrorAtWrite, that one write fails; IoErrorFromWrite, every write fails, as on a medium gone
    // bad. Counted from the read SetAtRead names: IoErrorFromRead, every read fails.
    enum class TFault {
        None,
        DiskFull,
        SyncFails,
        FolderSyncFails,
        SharedMemoryFails,
        DiskFullFromWrite,
        IoErrorAtWrite,
        IoErrorFromWrite,
        WriteFails,
        IoErrorFromRead
    };

    // Becomes the default VFS for the rest of the process; harmless while no fault is set.
    static TFailingVfs& Instance()
    {
        static TFailingVfs vfs;
        return vfs;
    }

    void Set(TFault Fault, const std::string& Folder)
    {
        Current = Fault;
        Watched = Folder;
        Failures = 0;
        Writes = 0;
        FromWrite = 0;
        Reads = 0;
        FromRead = 0;
        OpenedFiles.clear();
    }
    void SetAtWrite(TFault Fault, const std::string& Folder, int Write)
    {
        Set(Fault, Folder);
        FromWrite = Write;
    }
    void SetAtRead(TFault Fault, const std::string& Folder, int Read)
    {
        Set(Fault, Folder);
        FromRead = Read;
    }
    void Clear() { Set(TFault::None, {}); }
    int FailuresSeen() const { return Failures; }
    // The writes to files under the folder since the fault was set.
    int WritesSeen() const { return Writes; }
    // The files opened under the watched folder since the fault was set.
    const std::vector<std::string>& Opened() const { return OpenedFiles; }

private:
    struct TShimFile {
        sqlite3_file Base;
        sqlite3_file* Real;
        bool Watched;
    };

    TFailingVfs()
    {
        Inner = sqlite3_vfs_find(nullptr);
        Shim = *Inner;
        Shim.zName = "failing";
        Shim.pNext = nullptr;
        Shim.szOsFile = static_cast<int>(sizeof(TShimFile)) + Inner->szOsFile;
        Shim.xOpen = &Open;
        Shim.xDelete = &Delete;
        // Version 2: the shared-memory calls a write-ahead log needs pass through.
        Methods.iVersion = 2;
        Methods.xShmMap = [](sqlite3_file* F, int Page, int Size, int Extend, void volatile** Out) {
            if (Fails(F, TFault::SharedMemoryFails))
                return SQLITE_IOERR_SHMMAP;
            return Real(F)->pMethods->xShmMap(Real(F), Page, Size, Extend, Out);
        };
        Methods.xShmLock = [](sqlite3_file* F, int Offset, int N, int Flags) {
            return Real(F)->pMethods->xShmLock(Real(F), Offset, N, Flags);
        };
        Methods.xShmBarrier = [](sqlite3_file* F) { Real(F)->pMethods->xShmBarrier(Real(F)); };
        Methods.xShmUnmap = [](sqlite3_file* F, int Delete) { return Real(F)->pMethods->xShmUnmap(Real(F), Delete); };
        Methods.xClose = [](sqlite3_file* F) {
            const int rc = Real(F)->pMethods ? Real(F)->pMethods->xClose(Real(F)) : SQLITE_OK;
            F->pMethods = nullptr;
            return rc;
        };
        Methods.xRead = [](sqlite3_file* F, void* Buf, int N, sqlite3_int64 At) {
            TFailingVfs& self = Instance();
            if (self.Current == TFault::IoErrorFromRead && reinterpret_cast<TShimFile*>(F)->Watched &&
                ++self.Reads >= self.FromRead) {
                ++self.Failures;
                return SQLITE_IOERR_READ;
            }
            return Real(F)->pMethods->xRead(Real(F), Buf, N, At);
        };
        Methods.xWrite = [](sqlite3_file* F, const void* Buf, int N, sqlite3_int64 At) {
            if (Fails(F, TFault::DiskFull))
                return SQLITE_FULL;
            if (Fails(F, TFault::WriteFails))
                return SQLITE_IOERR_WRITE;
            if (const int fault = CountedWriteFault(F, N, At); fault != SQLITE_OK)
                return fault;
            return Real(F)->pMethods->xWrite(Real(F), Buf, N, At);
        };
        Methods.xTruncate = [](sqlite3_file* F, sqlite3_int64 Size) {
            return Real(F)->pMethods->xTruncate(Real(F), Size);
        };
        Methods.xSync = [](sqlite3_file* F, int Flags) {
            if (Fails(F, TFault::SyncFails))
                return SQLITE_IOERR_FSYNC;
            return Real(F)->pMethods->xSync(Real(F), Flags);
        };
        Methods.xFileSize = [](sqlite3_file* F, sqlite3_int64* Size) {
            return Real(F)->pMethods->xFileSize(Real(F), Size);
        };
        Methods.xLock = [](sqlite3_file* F, int Lock) { return Real(F)->pMethods->xLock(Real(F), Lock); };
        Methods.xUnlock = [](sqlite3_file* F, int Lock) { return Real(F)->pMethods->xUnlock(Real(F), Lock); };
        Methods.xCheckReservedLock = [](sqlite3_file* F, int* Out) {
            return Real(F)->pMethods->xCheckReservedLock(Real(F), Out);
        };
        Methods.xFileControl = [](sqlite3_file* F, int Op, void* Arg) {
            return Real(F)->pMethods->xFileControl(Real(F), Op, Arg);
        };
        Methods.xSectorSize = [](sqlite3_file* F) { return Real(F)->pMethods->xSectorSize(Real(F)); };
        Methods.xDeviceCharacteristics = [](sqlite3_file* F) {
            return Real(F)->pMethods->xDeviceCharacteristics(Real(F));
        };
        sqlite3_vfs_register(&Shim, 1);
    }

    static sqlite3_file* Real(sqlite3_file* F) { return reinterpret_cast<TShimFile*>(F)->Real; }

    static bool Fails(sqlite3_file* F, TFault Fault)
    {
        TFailingVfs& self = Instance();
        if (self.Current != Fault || !reinterpret_cast<TShimFile*>(F)->Watched)
            return false;
        ++self.Failures;
        return true;
    }

    static int CountedWriteFault(sqlite3_file* F, int N, sqlite3_int64 At)
    {
        TFailingVfs& self = Instance();
        if (!reinterpret_cast<TShimFile*>(F)->Watched)
            return SQLITE_OK;
        const int write = ++self.Writes;
        if (self.FromWrite == 0 || write < self.FromWrite)
            return SQLITE_OK;
        sqlite3_int64 size = 0;
        const bool grows = Real(F)->pMethods->xFileSize(Real(F), &size) != SQLITE_OK || At + N > size;
        const bool fails = (self.Current == TFault::DiskFullFromWrite && grows) ||
                           (self.Current == TFault::IoErrorAtWrite && write == self.FromWrite) ||
                           self.Current == TFault::IoErrorFromWrite;
        if (!fails)
            return SQLITE_OK;
        ++self.Failures;
        return self.Current == TFault::DiskFullFromWrite ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }

    static int Open(sqlite3_vfs*, const char* Name, sqlite3_file* F, int Flags, int* OutFlags)
    {
        TFailingVfs& self = Instance();
        auto* shim = reinterpret_cast<TShimFile*>(F);
        shim->Real = reinterpret_cast<sqlite3_file*>(shim + 1);
        shim->Watched = Name && !self.Watched.empty() && std::strncmp(Name, self.Watched.c_str(), self.Watched.size()) == 0;
        if (shim->Watched)
            self.OpenedFiles.emplace_back(Name);
        const int rc = self.Inner->xOpen(self.Inner, Name, shim->Real, Flags, OutFlags);
        shim->Base.pMethods = shim->Real->pMethods ? &self.Methods : nullptr;
        return rc;
    }

    static int Delete(sqlite3_vfs*, const char* Name, int SyncFolder)
    {
        TFailingVfs& self = Instance();
        if (!SyncFolder || self.Current != TFault::FolderSyncFails || !Name || self.Watched.empty() ||
            std::strncmp(Name, self.Watched.c_str(), self.Watched.size()) != 0)
            return self.Inner->xDelete(self.Inner, Name, SyncFolder);
        ++self.Failures;
        const int rc = self.Inner->xDelete(self.Inner, Name, 0);
        return rc == SQLITE_OK ? SQLITE_IOERR_DIR_FSYNC : rc;
    }

    sqlite3_vfs* Inner = nullptr;
    sqlite3_vfs Shim{};
    sqlite3_io_methods Methods{};
    TFault Current = TFault::None;
    std::string Watched;
    int Failures = 0;
    int Writes = 0;
    int FromWrite = 0;
    int Reads = 0;
    int FromRead = 0;
    std::vector<std::string> OpenedFiles;
};
