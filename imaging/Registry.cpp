/*
 * Keeps the live objects in one table keyed by id, together with the ids each object owns. Add
 * enters an object under its owner, the Find functions turn an id into a typed pointer or record
 * an error, and Remove frees an object with all it owns and detaches freed buffers from displays.
 * After a write, Touched stamps the storage and can invalidate the displays showing it. The table
 * functions do not lock by themselves: callers hold Lock() during the call and for as long as they
 * use a returned pointer.
 */
#include "imaging/Registry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unordered_map>

namespace img::detail {
namespace {

struct State {
    std::unordered_map<Id, std::unique_ptr<Object>> objects;
    Id next = 1;
    bool printErrors = true;
};

State& S() {
    static State state;
    return state;
}

thread_local std::string t_lastError;

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Context:
        return "context";
    case Kind::System:
        return "system";
    case Kind::Display:
        return "display";
    case Kind::Buffer:
        return "buffer";
    case Kind::Graphics:
        return "graphics context";
    case Kind::Pattern:
        return "pattern model";
    }
    return "object";
}

// Counting goes from INT32_MAX back to 1, so 0 is never handed out. After such a wrap, ids still
// in use are skipped, as kDefault is at any time.
Id NextId() {
    State& s = S();
    for (;;) {
        Id id = s.next;
        s.next = (s.next == INT32_MAX) ? 1 : s.next + 1;
        if (id != kDefault && !s.objects.count(id))
            return id;
    }
}

// Unhooks a freed buffer from every display that refers to it.
void ForgetBuffer(Id id) {
    for (DisplayObj* d : Displays()) {
        if (d->shown == id) {
            d->shown = kNone;
            Changed(*d);
        }
        if (d->overlay == id) {
            d->overlay = kNone;
            Changed(*d);
        }
    }
}

} // namespace

std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> stamp{0};
    return ++stamp;
}

// Recursive because callers hold it while calling Fail, which locks it again; a plain mutex would
// deadlock there.
std::recursive_mutex& Lock() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Returns false in every case, so callers can fail and return in one statement. The text is kept
// per thread, and a later success does not clear it.
bool Fail(const char* op, const std::string& why) {
    Guard g(Lock());
    t_lastError = std::string(op) + ": " + why;
    if (S().printErrors)
        std::fprintf(stderr, "imaging: %s\n", t_lastError.c_str());
    return false;
}

Id Add(std::unique_ptr<Object> object, Id owner) {
    State& s = S();
    Id id = NextId();
    // kDefault and an unknown owner both end up as kNone; such an object is freed only through its
    // own id.
    if (owner != kNone && owner != kDefault) {
        auto it = s.objects.find(owner);
        if (it != s.objects.end())
            it->second->owned.push_back(id);
        else
            owner = kNone;
    } else {
        owner = kNone;
    }
    object->owner = owner;
    s.objects.emplace(id, std::move(object));
    return id;
}

Object* Find(Id id, Kind kind, const char* op) {
    if (id == kNone) {
        Fail(op, std::string("no ") + KindName(kind) + " given (identifier 0)");
        return nullptr;
    }
    auto it = S().objects.find(id);
    if (it == S().objects.end()) {
        Fail(op, "unknown or freed identifier " + std::to_string(id));
        return nullptr;
    }
    if (it->second->kind != kind) {
        Fail(op, "identifier " + std::to_string(id) + " is a " + KindName(it->second->kind) +
                     ", not a " + KindName(kind));
        return nullptr;
    }
    // The table holds unique_ptrs, so this pointer survives growth of the table and stays valid
    // until the object is removed.
    return it->second.get();
}

BufferObj* FindBuffer(Id id, const char* op) {
    return static_cast<BufferObj*>(Find(id, Kind::Buffer, op));
}
DisplayObj* FindDisplay(Id id, const char* op) {
    return static_cast<DisplayObj*>(Find(id, Kind::Display, op));
}
GraphicsObj* FindGraphics(Id id, const char* op) {
    if (id == kDefault) {
        // One object shared by all users of kDefault. It is not in the table, so Release cannot
        // free it.
        static GraphicsObj defaults;
        return &defaults;
    }
    return static_cast<GraphicsObj*>(Find(id, Kind::Graphics, op));
}
PatternObj* FindPattern(Id id, const char* op) {
    return static_cast<PatternObj*>(Find(id, Kind::Pattern, op));
}

// Unlike FindDisplay, records no error: an unknown id or another kind just gives null.
DisplayObj* PeekDisplay(Id id) {
    auto it = S().objects.find(id);
    if (it == S().objects.end() || it->second->kind != Kind::Display)
        return nullptr;
    return static_cast<DisplayObj*>(it->second.get());
}

BufferObj* PeekBuffer(Id id) {
    auto it = S().objects.find(id);
    if (it == S().objects.end() || it->second->kind != Kind::Buffer)
        return nullptr;
    return static_cast<BufferObj*>(it->second.get());
}

bool CheckSystem(Id system, const char* op) {
    return system == kDefault || Find(system, Kind::System, op) != nullptr;
}

bool Remove(Id id) {
    State& s = S();
    auto it = s.objects.find(id);
    if (it == s.objects.end())
        return false;
    // Taken out of the table before the children go: a child's Remove then no longer finds this
    // parent and leaves the owned list alone while the loop below walks it.
    std::unique_ptr<Object> object = std::move(it->second);
    s.objects.erase(it);
    for (Id child : object->owned)
        Remove(child);
    if (object->owner != kNone) {
        auto parent = s.objects.find(object->owner);
        if (parent != s.objects.end()) {
            auto& list = parent->second->owned;
            list.erase(std::remove(list.begin(), list.end(), id), list.end());
        }
    }
    if (object->kind == Kind::Buffer)
        ForgetBuffer(id);
    return true;
}

std::vector<DisplayObj*> Displays() {
    std::vector<DisplayObj*> list;
    for (auto& [id, object] : S().objects)
        if (object->kind == Kind::Display)
            list.push_back(static_cast<DisplayObj*>(object.get()));
    return list;
}

void Touched(Storage& storage) {
    storage.stamp = NextStamp();
    storage.uniform = -1;
    // Without followWrites only the flag is set, and no display is invalidated here.
    if (!storage.followWrites) {
        storage.pendingWrite = true;
        return;
    }
    RepaintShowing(storage);
}

void RepaintShowing(const Storage& storage) {
    for (DisplayObj* d : Displays()) {
        if (!d->presenter)
            continue;
        // Storage is compared, not the id, so a display showing another buffer on the same storage
        // is repainted too. The cast relies on both ids naming buffers; ForgetBuffer clears them
        // on release, before the id can be reused. The break limits each display to one
        // Invalidate.
        for (Id id : {d->shown, d->overlayShown ? d->overlay : kNone}) {
            auto it = S().objects.find(id);
            if (id != kNone && it != S().objects.end() &&
                static_cast<BufferObj*>(it->second.get())->storage.get() == &storage) {
                d->presenter->Invalidate();
                break;
            }
        }
    }
}

void Touched(const BufferObj& buffer) {
    Touched(*buffer.storage);
}

void Changed(DisplayObj& display) {
    display.stamp = NextStamp();
    if (display.presenter)
        display.presenter->Invalidate();
}

const std::array<std::uint32_t, 256>& StandardPalette() {
    static const std::array<std::uint32_t, 256> table = [] {
        static const std::uint32_t low[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                              0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
        static const std::uint32_t high[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                               0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
            t[i] = 0xFF000000u | (i << 16) | (i << 8) | i;
        // Overwrites both ends of the grey ramp, entries 0 to 9 and 246 to 255. Entries 10 to 245
        // stay grey: entry 100 is 0xFF646464.
        for (int i = 0; i < 10; ++i) {
            t[i] = 0xFF000000u | low[i];
            t[246 + i] = 0xFF000000u | high[i];
        }
        return t;
    }();
    return table;
}

} // namespace img::detail

namespace img {

using namespace detail;

std::string LastError() {
    return t_lastError;
}

Id NewContext() {
    Guard g(Lock());
    return Add(std::make_unique<Object>(Kind::Context), kNone);
}

bool SetContextOption(long code, double value) {
    Guard g(Lock());
    if (code != kCtxPrintErrors)
        return Fail("SetContextOption", "unknown code " + std::to_string(code));
    // One setting for the whole process, not per context. Any nonzero value turns printing on;
    // LastError works either way.
    S().printErrors = value != 0;
    return true;
}

Id NewSystem() {
    Guard g(Lock());
    return Add(std::make_unique<Object>(Kind::System), kNone);
}

// Also frees everything the object owns, so the ids of its children become unknown too.
bool Release(Id id) {
    Guard g(Lock());
    if (id == kNone || id == kDefault)
        return Fail("Release", "identifier " + std::to_string(id) + " cannot be freed");
    if (!Remove(id))
        return Fail("Release", "unknown or freed identifier " + std::to_string(id));
    return true;
}

} // namespace img
