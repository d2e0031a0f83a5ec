/*
 * Puts a layer over SQLite's default file system that refuses writes, syncs or reads on request.
 * While a FailingVfs exists it is the default, so a database opened then goes through Open, which
 * sets a ShimFile in front of the real file. Later calls on that file arrive at the functions in
 * kMethods, which pass them on unless a failure is due. FailAfter, FailReadsOf and Heal steer this
 * through one shared State, so only one FailingVfs may exist at a time, and databases opened
 * through it must be closed before it goes.
 */
#include "platform/store/FailingVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <cstring>

namespace cw::test {
namespace {

struct State {
    sqlite3_vfs vfs{};
    sqlite3_vfs* real = nullptr;
    bool armed = false;
    // Matching writes and syncs that still pass once armed. It stops at 0, and from then on each
    // one fails.
    int allowed = 0;
    // Part of the names that may fail; when empty, files are not told apart by name.
    std::string fragment;
    int failed = 0;
    // The file (by inode) whose reads fail; 0 for none.
    ino_t unreadable = 0;
};

// SQLite keeps a pointer to the vfs inside while it is registered, so the state needs an address
// that never changes.
State& Shared() {
    static State state;
    return state;
}

// An open file: our methods in front, the real file's right behind.
struct ShimFile {
    // Must stay the first member: SQLite knows the file by this address, and Shim casts it back.
    sqlite3_file base;
    // SQLite keeps the name valid until the file is closed.
    const char* name;
    ino_t inode;
    // The real file begins right after this struct, in the room that szOsFile asks for in the
    // constructor.
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* Shim(sqlite3_file* f) {
    return reinterpret_cast<ShimFile*>(f);
}

// Whether the next write or sync to this file fails.
bool Fails(sqlite3_file* f) {
    State& s = Shared();
    if (!s.armed) {
        return false;
    }
    const char* name = Shim(f)->name;
    // A file without a name cannot match a fragment. Files that do not match return here and use
    // up none of the allowance.
    if (!s.fragment.empty() && (name == nullptr || !std::strstr(name, s.fragment.c_str()))) {
        return false;
    }
    // With 2 allowed, two matching calls pass, and the third and all later ones fail until Heal.
    if (s.allowed > 0) {
        --s.allowed;
        return false;
    }
    ++s.failed;
    return true;
}

int Close(sqlite3_file* f) {
    sqlite3_file* real = Shim(f)->Real();
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buffer, int n, sqlite3_int64 offset) {
    // Goes by inode, so a renamed file stays unreadable. Refused reads are not counted as failed
    // writes.
    if (Shared().unreadable != 0 && Shim(f)->inode == Shared().unreadable) {
        return SQLITE_IOERR_READ;
    }
    return Shim(f)->Real()->pMethods->xRead(Shim(f)->Real(), buffer, n, offset);
}
int Write(sqlite3_file* f, const void* buffer, int n, sqlite3_int64 offset) {
    if (Fails(f)) {
        return SQLITE_FULL;
    }
    return Shim(f)->Real()->pMethods->xWrite(Shim(f)->Real(), buffer, n, offset);
}
// Passes even on a failing disk and uses up none of the allowance.
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Shim(f)->Real()->pMethods->xTruncate(Shim(f)->Real(), size);
}
int Sync(sqlite3_file* f, int flags) {
    // Shares its count with Write: if a commit makes exactly as many writes as allowed, its sync
    // is the first call to fail.
    if (Fails(f)) {
        return SQLITE_IOERR_FSYNC;
    }
    return Shim(f)->Real()->pMethods->xSync(Shim(f)->Real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Shim(f)->Real()->pMethods->xFileSize(Shim(f)->Real(), size);
}
int Lock(sqlite3_file* f, int level) {
    return Shim(f)->Real()->pMethods->xLock(Shim(f)->Real(), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Shim(f)->Real()->pMethods->xUnlock(Shim(f)->Real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Shim(f)->Real()->pMethods->xCheckReservedLock(Shim(f)->Real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Shim(f)->Real()->pMethods->xFileControl(Shim(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Shim(f)->Real()->pMethods->xSectorSize(Shim(f)->Real());
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Shim(f)->Real()->pMethods->xDeviceCharacteristics(Shim(f)->Real());
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Shim(f)->Real()->pMethods->xShmMap(Shim(f)->Real(), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Shim(f)->Real()->pMethods->xShmLock(Shim(f)->Real(), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Shim(f)->Real()->pMethods->xShmBarrier(Shim(f)->Real());
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Shim(f)->Real()->pMethods->xShmUnmap(Shim(f)->Real(), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int n, void** out) {
    return Shim(f)->Real()->pMethods->xFetch(Shim(f)->Real(), offset, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
    return Shim(f)->Real()->pMethods->xUnfetch(Shim(f)->Real(), offset, p);
}

// The entries go by position. Version 3 tells SQLite that the shared memory and fetch functions
// are there, and they forward without a check, so the real file must have them too.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    State& s = Shared();
    auto* shim = Shim(f);
    // SQLite closes a file whose methods are set even if opening failed, so they stay null until
    // the real file has its own.
    shim->base.pMethods = nullptr;
    shim->name = name;
    struct stat info {};
    // Taken before the file is opened, so a file that this call creates gets 0 and FailReadsOf
    // never matches it.
    shim->inode = name != nullptr && ::stat(name, &info) == 0 ? info.st_ino : 0;
    // If the real open gives up early, its methods then read as null below and not as leftover
    // bytes.
    std::memset(shim->Real(), 0, static_cast<std::size_t>(s.real->szOsFile));
    const int rc = s.real->xOpen(s.real, name, shim->Real(), flags, outFlags);
    // Looks at the methods and not at rc: a real file that set them on a failed open still has to
    // be closed.
    if (shim->Real()->pMethods != nullptr) {
        shim->base.pMethods = &kMethods;
    }
    (void)vfs;
    return rc;
}

// The rest of the file system is the real one's.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return Shared().real->xDelete(Shared().real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return Shared().real->xAccess(Shared().real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return Shared().real->xFullPathname(Shared().real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return Shared().real->xDlOpen(Shared().real, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
    Shared().real->xDlError(Shared().real, n, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return Shared().real->xDlSym(Shared().real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    Shared().real->xDlClose(Shared().real, handle);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return Shared().real->xRandomness(Shared().real, n, out);
}
int Sleep(sqlite3_vfs*, int micros) {
    return Shared().real->xSleep(Shared().real, micros);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return Shared().real->xCurrentTime(Shared().real, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return Shared().real->xGetLastError(Shared().real, n, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return Shared().real->xCurrentTimeInt64(Shared().real, out);
}

} // namespace

FailingVfs::FailingVfs() {
    State& s = Shared();
    // Clears the counts and failures left by an earlier FailingVfs.
    s = State{};
    // Must come before the registration below, after which the default would be this layer itself.
    s.real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs& v = s.vfs;
    v.iVersion = 2;
    // SQLite allocates this much for each open file: the shim and, behind it, the real file.
    v.szOsFile = static_cast<int>(sizeof(ShimFile)) + s.real->szOsFile;
    v.mxPathname = s.real->mxPathname;
    v.zName = "cubeway-failing";
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xDlOpen = DlOpen;
    v.xDlError = DlError;
    v.xDlSym = DlSym;
    v.xDlClose = DlClose;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    v.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes it the default, so code that names no file system uses it.
    if (sqlite3_vfs_register(&v, 1) != SQLITE_OK) {
        ADD_FAILURE() << "cannot register the failing file system";
    }
}

FailingVfs::~FailingVfs() {
    State& s = Shared();
    sqlite3_vfs_unregister(&s.vfs);
    // Registering the real one again makes it the default once more.
    sqlite3_vfs_register(s.real, 1);
}

void FailingVfs::FailAfter(int n, std::string fragment) {
    State& s = Shared();
    // The count of failed writes is not reset, so it adds up over several calls.
    s.allowed = n;
    s.fragment = std::move(fragment);
    s.armed = true;
}

void FailingVfs::FailReadsOf(const std::filesystem::path& file) {
    struct stat info {};
    Shared().unreadable = ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    // 0 stands for no file, so a failed lookup would switch the failure off without a word.
    if (Shared().unreadable == 0) {
        ADD_FAILURE() << "cannot find " << file;
    }
}

// Leaves the count of failed writes alone, so a test can still ask for it afterwards.
void FailingVfs::Heal() {
    Shared().armed = false;
    Shared().unreadable = 0;
}

int FailingVfs::FailedWrites() const {
    return Shared().failed;
}

} // namespace cw::test
