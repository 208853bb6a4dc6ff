// The stand-in for the adapter's 16-bit acceleration library. It is reached
// only through the universal thunk: blocks and the pointers inside them arrive
// as 16:16 pointers, turned back with MapSL. Handles name blocks of its own
// memory; every call is recorded for tests.
#include <host/adapter.h>
#include <host/thunk16.h>
#include <hwpl16_control.h>
#include <hwpl_blocks.h>

#include <deque>
#include <map>
#include <mutex>

#include "drawing.h"
#include "packets.h"

using namespace hwpl;

namespace hwpl16 {
namespace {

// Tags each handle's object. Find and Free accept a handle only with the kind they are asked for,
// so one kind's free call refuses another kind's handle. Lock, Unlock and FlatPointer ignore the
// kind.
enum class Kind {
  Buffer,
  ClipList,
  Context,
  LightSources,
  HwData,
  ScreenSurface,
  CommandList,
  SubBlock,
  Surface,
  List
};

// memory is what orvGetFlatPtr hands out, and it stays at one address until the handle is freed.
// locks counts Lock calls not yet undone by Unlock. capacity is set only for clip lists, and
// clipRects is filled only by SetClipList.
struct Object {
  Kind kind = Kind::Buffer;
  std::vector<BYTE> memory;
  int locks = 0;
  DWORD capacity = 0;  // clip list: rectangles it holds
  std::vector<RECT> clipRects;
};

// A locked handle is the handle with this bit: orvGetFlatPtr resolves it only
// while the lock is held.
constexpr DWORD kLockedBit = 0x40000000;
// New counts handles up from here and never reuses a number until Reset brings back a fresh State.
constexpr DWORD kFirstHandle = 0x00A50001;
// Largest buffer AllocBuffer accepts, in units of kBufferUnit bytes; it is also the answer to
// orvGetBlockSize.
constexpr DWORD kMaxBufferUnits = 0x4000;
constexpr DWORD kContextBytes = 64;
constexpr DWORD kLightSourceBytes = 32;

// The length of each function's block, as this side reads it.
DWORD BlockSize(DWORD function) {
  // The size sets how many bytes MapSLFor must make valid and how many bytes a Call records. A
  // function sized 0 reaches Dispatch even when no block mapped, so its case must not read the
  // block.
  switch (function) {
    case kAllocCL:
    case kAllocLSDB:
    case kGetHotKeyUse:
      return 2;
    case kAllocBuffer:
    case kFreeBuffer:
    case kFreeCL:
    case kFreeLSDB:
    case kFreeRC:
    case kLockHandle:
    case kUnlockHandle:
    case kGetFlatPtr:
    case kSetHotKeyUse:
      return 4;
    case kLoadHWPL:
      return 6;
    case kPostBuffer:
    case kSetCL:
      return 12;
    case kGetInfo:
    case kClipCapture:
      return 16;
    case kScScBitBlt:
    case kScMemBitBlt:
    case kMemScBitBlt:
      return 18;
    default:
      return 0;  // no block (orvAllocRC's is the caller's own, of no fixed size)
  }
}

// counter and rects are flat pointers into the caller's memory, mapped by ClipCapture. stored
// counts the rectangles written so far and never passes capacity.
struct CaptureState {
  bool on = false;
  BYTE* counter = nullptr;
  BYTE* rects = nullptr;
  DWORD capacity = 0;
  DWORD stored = 0;
};

// A log that keeps its newest `limit` entries.
template <class Entry>
class BoundedLog {
 public:
  // Pushes first, then trims from the front: with limit 3, five adds leave the last three, and
  // with limit 0 every entry is dropped at once.
  void Add(Entry entry, size_t limit) {
    entries_.push_back(std::move(entry));
    while (entries_.size() > limit) entries_.pop_front();
  }
  // Copies the entries oldest first.
  std::vector<Entry> All() const { return {entries_.begin(), entries_.end()}; }
  void Clear() { entries_.clear(); }

 private:
  std::deque<Entry> entries_;
};

// Everything Reset forgets.
struct State {
  // Reset assigns a fresh State, so the settings go back to their defaults along with handles,
  // contexts, counts and logs.
  Settings settings;
  std::map<DWORD, Object> objects;
  DWORD nextHandle = kFirstHandle;
  DWORD hwData = 0;
  DWORD screen = 0;
  DWORD commandList = 0;
  std::map<WORD, WORD> hotKeys;
  CaptureState capture;
  std::map<DWORD, ContextState> contexts;
  Counts counts;
  BoundedLog<Init> inits;
  BoundedLog<Call> calls;
  BoundedLog<Post> posts;
  // Holds every piece delivered while capturing, including those past the capture's capacity that
  // were never written to the caller.
  BoundedLog<RECT> captured;
};

// A single instance per process, from TheLibrary. Each entry point except settings() takes lock_,
// because the host's capture sink can call StorePieces from another thread.
class Library final : public Control {
 public:
  // Records every call; the answer is 0 when initFails is set, else 1.
  DWORD Initialise(DWORD callbackTo32, DWORD segBuffer) {
    std::lock_guard lock(lock_);
    s_.inits.Add({callbackTo32, segBuffer}, s_.settings.logLimit);
    return s_.settings.initFails ? 0 : 1;
  }

  // Maps the block, dispatches under the lock, logs the call, then draws whatever the call's posts
  // produced after the lock is released.
  DWORD Proc(DWORD segBlock, DWORD function) {
    std::vector<Primitive> drawing;
    DWORD result = 0;
    {
      std::lock_guard lock(lock_);
      ++s_.counts.calls;
      DWORD size = BlockSize(function);
      // A segBlock that does not map to `size` bytes gives null, and a function that needs a block
      // then answers 0 without being dispatched. The call is still counted and logged.
      auto* block = static_cast<BYTE*>(host::thunk16::MapSLFor(segBlock, size));
      // A forced answer wins over everything, even an unmapped block, and nothing is dispatched.
      if (s_.settings.answer)
        result = *s_.settings.answer;
      else if (block || size == 0)
        result = Dispatch(function, block);
      // counts.calls is raised above even in countOnly mode; only the log entry is skipped.
      if (!s_.settings.countOnly) {
        Call call;
        call.function = function;
        call.segBlock = segBlock;
        call.block = block;
        // The bytes are copied after Dispatch, so they show the block as the call left it.
        if (block) call.bytes.assign(block, block + size);
        call.result = result;
        s_.calls.Add(std::move(call), s_.settings.logLimit);
      }
      // Takes the primitives Execute appended during this call and leaves pending_ empty for the
      // next one.
      drawing.swap(pending_);
    }
    // GDI is called without the library's lock: a block transfer on another
    // thread may be handing the capture its pieces meanwhile.
    DrawPrimitives(drawing);
    return result;
  }

  void Reset() override {
    std::lock_guard lock(lock_);
    // Turns the host's sink off first, so the host stops handing pieces to this library once the
    // capture state is gone.
    if (s_.capture.on) host::thunk16::ClearBlitCaptureSink();
    s_ = State();
  }

  Settings& settings() override { return s_.settings; }

  std::vector<Init> inits() override {
    std::lock_guard lock(lock_);
    return s_.inits.All();
  }

  std::vector<Call> calls() override {
    std::lock_guard lock(lock_);
    return s_.calls.All();
  }

  std::vector<Post> posts() override {
    std::lock_guard lock(lock_);
    return s_.posts.All();
  }

  void ClearRecord() override {
    std::lock_guard lock(lock_);
    s_.inits.Clear();
    s_.calls.Clear();
    s_.posts.Clear();
    s_.captured.Clear();
  }

  // Returns a copy, or an empty list for an unknown handle or one that is not a clip list.
  std::vector<RECT> clipRects(DWORD clipList) override {
    std::lock_guard lock(lock_);
    Object* object = Find(clipList, Kind::ClipList);
    return object ? object->clipRects : std::vector<RECT>();
  }

  // True for a live handle of any kind.
  bool IsLive(DWORD handle) override {
    std::lock_guard lock(lock_);
    return s_.objects.count(handle) != 0;
  }

  int lockCount() override {
    std::lock_guard lock(lock_);
    int locks = 0;
    for (auto& [handle, object] : s_.objects) locks += object.locks;
    return locks;
  }

  // Builds a List object (a count, then left, start address, right and end address as dwords for
  // each rectangle), and a Surface block that names the list by handle. Both come from New, so
  // allocationsBeforeFailure never refuses them.
  DWORD NewBlendSurface(const std::vector<SurfaceRect>& rects) override {
    std::lock_guard lock(lock_);
    DWORD list = New(Kind::List, kListEntriesOffset + kListEntrySize * rects.size());
    BYTE* entries = s_.objects[list].memory.data();
    WriteDword(entries, kListCountOffset, rects.size());
    DWORD at = kListEntriesOffset;
    for (const SurfaceRect& rect : rects) {
      for (DWORD value : {rect.left, rect.startAddress, rect.right, rect.endAddress}) {
        WriteDword(entries, at, value);
        at += 4;
      }
    }
    DWORD surface = New(Kind::Surface, kSurfaceBlockSize);
    WriteDword(s_.objects[surface].memory.data(), kSurfaceListOffset, list);
    return surface;
  }

  std::vector<RECT> captured() override {
    std::lock_guard lock(lock_);
    return s_.captured.All();
  }

  Counts counts() override {
    std::lock_guard lock(lock_);
    return s_.counts;
  }

  // The host hands over the visible pieces of a block transfer while capturing.
  void StorePieces(const std::vector<RECT>& pieces) {
    std::lock_guard lock(lock_);
    if (!s_.capture.on) return;
    for (const RECT& piece : pieces) {
      // Pieces arrive with right and bottom exclusive and are stored inclusive: {30,40,50,60}
      // becomes {30,40,49,59}.
      RECT inclusive = {piece.left, piece.top, piece.right - 1, piece.bottom - 1};
      s_.captured.Add(inclusive, s_.settings.logLimit);
      // Once the caller's array is full, further pieces are still logged in captured but are no
      // longer written.
      if (s_.capture.stored == s_.capture.capacity) continue;
      // Each rectangle is four dwords, written at stored * kCaptureRectSize.
      DWORD at = s_.capture.stored * kCaptureRectSize;
      for (LONG value : {inclusive.left, inclusive.top, inclusive.right, inclusive.bottom}) {
        WriteDword(s_.capture.rects, at, static_cast<DWORD>(value));
        at += 4;
      }
      // Only the counter's low word is written; the caller's upper half stays as it was.
      WriteWord(s_.capture.counter, 0, static_cast<WORD>(++s_.capture.stored));
    }
  }

 private:
  // Each case reads its arguments at fixed offsets in the block; the sizes in BlockSize cover
  // these reads.
  DWORD Dispatch(DWORD function, const BYTE* block) {
    switch (function) {
      case kAllocBuffer:
        return AllocBuffer(ReadDword(block, 0));
      case kAllocCL:
        return AllocClipList(ReadWord(block, 0));
      case kAllocRC:
        return Allocate(Kind::Context, kContextBytes);
      case kAllocLSDB:
        return AllocLightSources(ReadWord(block, 0));
      case kFreeBuffer:
        return Free(ReadDword(block, 0), Kind::Buffer);
      case kFreeCL:
        return Free(ReadDword(block, 0), Kind::ClipList);
      case kFreeLSDB:
        return Free(ReadDword(block, 0), Kind::LightSources);
      case kFreeRC:
        // The context's drawing state is dropped even if Free then refuses the handle; erasing a
        // key that is absent does nothing.
        s_.contexts.erase(ReadDword(block, 0));
        return Free(ReadDword(block, 0), Kind::Context);
      case kPostBuffer:
        return PostBuffer(ReadDword(block, 0), ReadDword(block, 4), ReadDword(block, 8));
      case kSetCL:
        return SetClipList(ReadDword(block, 0), ReadDword(block, 4), ReadDword(block, 8));
      case kGetBlockSize:
        return kMaxBufferUnits;
      case kScScBitBlt:
      case kScMemBitBlt:
      case kMemScBitBlt:
        // The transfers themselves do nothing here; the visible pieces reach a capture through the
        // host's sink instead.
        return 1;
      case kLockHandle:
        return Lock(ReadDword(block, 0));
      case kUnlockHandle:
        return Unlock(ReadDword(block, 0));
      case kCurrentCommandList:
        return CommandList();
      case kLoadHWPL:
        // The status pointer is the dword after a leading word.
        return LoadHwpl(ReadDword(block, 2));
      case kUnLoadHWPL:
      case kResetAll:
      case kClose:
      case kInitCtrlAPI:
      case kDeInitCtrlAPI:
        return 1;
      case kDisplayInit:
        return s_.settings.accelerated ? 1 : 0;
      case kGetHwData:
        return HwData();
      case kGetInfo:
        return GetInfo(block);
      case kGetFlatPtr:
        return FlatPointer(ReadDword(block, 0));
      case kClipCapture:
        return ClipCapture(block);
      case kGetHotKeyUse:
        // operator[] inserts 0 for a key never set, so an unknown key answers 0.
        return s_.hotKeys[ReadWord(block, 0)];
      case kSetHotKeyUse:
        s_.hotKeys[ReadWord(block, 0)] = ReadWord(block, 2);
        return 1;
      default:
        return 0;
    }
  }

  // Object memory is zero-filled. This path cannot be made to fail, so internal objects are always
  // created.
  DWORD New(Kind kind, DWORD bytes) {
    DWORD handle = s_.nextHandle++;
    Object& object = s_.objects[handle];
    object.kind = kind;
    object.memory.assign(bytes, 0);
    return handle;
  }

  // An allocation the caller asked for: these are the ones that can be made to fail.
  DWORD Allocate(Kind kind, DWORD bytes) {
    // A negative count never fails. A positive one is spent by each success: with 2, two
    // allocations succeed and every later one answers 0.
    if (s_.settings.allocationsBeforeFailure == 0) return 0;
    if (s_.settings.allocationsBeforeFailure > 0) --s_.settings.allocationsBeforeFailure;
    return New(kind, bytes);
  }

  DWORD AllocBuffer(DWORD units) {
    // Sizes are checked before Allocate, so refused sizes do not use up the failure countdown.
    if (units == 0 || units > kMaxBufferUnits) return 0;
    return Allocate(Kind::Buffer, units * kBufferUnit);
  }

  DWORD AllocClipList(WORD entries) {
    if (entries == 0) return 0;
    DWORD handle = Allocate(Kind::ClipList, kCaptureRectSize * entries);
    // SetClipList uses capacity to refuse larger rectangle counts.
    if (handle) s_.objects[handle].capacity = entries;
    return handle;
  }

  DWORD AllocLightSources(WORD entries) {
    if (entries == 0) return 0;
    return Allocate(Kind::LightSources, kLightSourceBytes * entries);
  }

  // Null when the handle is absent or names another kind.
  Object* Find(DWORD handle, Kind kind) {
    auto found = s_.objects.find(handle);
    return found != s_.objects.end() && found->second.kind == kind ? &found->second : nullptr;
  }

  DWORD Free(DWORD handle, Kind kind) {
    if (!Find(handle, kind)) return 0;
    s_.objects.erase(handle);
    return 1;
  }

  // count and flags are only recorded. Decoding covers the whole buffer up to its end word,
  // whatever count says.
  DWORD PostBuffer(DWORD handle, DWORD count, DWORD flags) {
    Object* buffer = Find(handle, Kind::Buffer);
    if (!buffer) return 0;
    // A post is counted before either mode returns, even when postsFail makes it answer 0.
    ++s_.counts.posts;
    if (s_.settings.countOnly) {
      CountPackets(buffer->memory.data(), buffer->memory.size(), s_.counts.packets, s_.counts.words);
      return s_.settings.postsFail ? 0 : 1;
    }
    Post post;
    post.buffer = handle;
    post.count = count;
    post.flags = flags;
    DecodePackets(buffer->memory.data(), buffer->memory.size(), post);
    s_.counts.packets += post.packets.size();
    for (const Packet& packet : post.packets) s_.counts.words += packet.words.size();
    // Drawing is skipped when posts are set to fail; decoding and the log still happen.
    if (s_.settings.draw && !s_.settings.postsFail) Execute(post);
    s_.posts.Add(std::move(post), s_.settings.logLimit);
    return s_.settings.postsFail ? 0 : 1;
  }

  // Static, so it can serve as PacketExecutor's plain function pointer; owner is this Library. The
  // returned pointer stays valid while the clip list lives, which covers the locked call that uses
  // it.
  static const std::vector<RECT>* InstalledRects(void* owner, DWORD clipList) {
    Object* list = static_cast<Library*>(owner)->Find(clipList, Kind::ClipList);
    return list ? &list->clipRects : nullptr;
  }

  void Execute(const Post& post) {
    // Palette mode decides whether colours go to the executor as palette indices or as RGB.
    PacketExecutor executor(s_.contexts, (ScreenFlags() & kScreenPaletteMode) != 0, InstalledRects, this);
    for (const Packet& packet : post.packets) {
      // Only live contexts draw: a freed handle's packets are ignored.
      if (packet.words.size() >= 4 && !Find(ReadPacketContext(packet), Kind::Context)) continue;
      executor.Execute(packet, pending_);
    }
  }

  static DWORD ReadPacketContext(const Packet& packet) {
    // The context handle is words 2 and 3, low word first.
    return packet.words[2] | static_cast<DWORD>(packet.words[3]) << 16;
  }

  // The screenFlags setting wins. Otherwise smooth drawing is allowed, and palette mode is added
  // on an 8-bit desktop.
  BYTE ScreenFlags() {
    if (s_.settings.screenFlags) return *s_.settings.screenFlags;
    BYTE flags = kScreenSmoothAllowed;
    if (host::adapter::CurrentState().bitsPerPixel == 8) flags |= kScreenPaletteMode;
    return flags;
  }

  // The clip block: 32-bit count, three zeros, the rectangles, their box.
  DWORD SetClipList(DWORD context, DWORD clipList, DWORD segBlock) {
    // The 16-byte header is mapped first, only to read the count that sets the full length.
    Object* list = Find(clipList, Kind::ClipList);
    auto* header = static_cast<const BYTE*>(host::thunk16::MapSLFor(segBlock, 16));
    if (!Find(context, Kind::Context) || !list || !header) return 0;
    // The context takes this list before the count is checked, so a refused count still leaves the
    // context naming the list, with the old rectangles in place.
    s_.contexts[context].clipList = clipList;
    DWORD count = ReadDword(header, 0);
    // With capacity 2, a count of 3 answers 0 and leaves the installed rectangles as they were.
    if (count > list->capacity) return 0;
    // Header, 16 bytes per rectangle and the trailing box: a count of 2 needs 64 bytes. The box is
    // mapped but never read.
    auto* block = static_cast<const BYTE*>(host::thunk16::MapSLFor(segBlock, 16 + 16 * count + 16));
    if (!block) return 0;
    // A count of 0 clears the list.
    list->clipRects.clear();
    for (DWORD i = 0, at = 16; i < count; ++i, at += 16)
      list->clipRects.push_back({static_cast<LONG>(ReadDword(block, at)), static_cast<LONG>(ReadDword(block, at + 4)),
                                 static_cast<LONG>(ReadDword(block, at + 8)),
                                 static_cast<LONG>(ReadDword(block, at + 12))});
    return 1;
  }

  // Works on any kind, and locks stack. The answer is the handle with kLockedBit, which
  // FlatPointer accepts only while a lock is held.
  DWORD Lock(DWORD handle) {
    auto found = s_.objects.find(handle);
    if (found == s_.objects.end()) return 0;
    ++found->second.locks;
    return handle | kLockedBit;
  }

  // Takes the plain handle: a handle with kLockedBit is not found, so it answers 0, as does
  // unlocking a handle with no locks.
  DWORD Unlock(DWORD handle) {
    auto found = s_.objects.find(handle);
    if (found == s_.objects.end() || found->second.locks == 0) return 0;
    --found->second.locks;
    return 1;
  }

  // The plain handle resolves whether or not it is locked. The locked form resolves only while its
  // lock count is above 0.
  DWORD FlatPointer(DWORD handle) {
    auto found = s_.objects.find(handle & ~kLockedBit);
    if (found == s_.objects.end()) return 0;
    if ((handle & kLockedBit) && found->second.locks == 0) return 0;
    return reinterpret_cast<DWORD>(found->second.memory.data());
  }

  // The status word is written even when it reports a failure; only an unmappable pointer leaves
  // it untouched and answers 0.
  DWORD LoadHwpl(DWORD segStatus) {
    auto* status = static_cast<BYTE*>(host::thunk16::MapSLFor(segStatus, 2));
    if (!status) return 0;
    WriteWord(status, 0, s_.settings.loadStatus);
    return s_.settings.loadStatus == kLoadStatusOk ? 1 : 0;
  }

  DWORD HwData() {
    // The hardware block and its screen surface are created once. Their fields are rewritten on
    // every call, so later changes to the settings or the adapter show on the next call.
    if (!s_.hwData) {
      s_.hwData = New(Kind::HwData, kHwDataSize);
      s_.screen = New(Kind::ScreenSurface, kScreenSurfaceSize);
    }
    BYTE* hw = s_.objects[s_.hwData].memory.data();
    hw[kHwColourModeOffset] = s_.settings.colourModeCode & kHwColourModeMask;
    WriteDword(hw, kHwScreenSurfaceOffset, s_.screen);
    BYTE* screen = s_.objects[s_.screen].memory.data();
    host::adapter::State adapter = host::adapter::CurrentState();
    // Unset sizes take the adapter's desktop size, cut to 16 bits.
    WriteWord(screen, kScreenWidthOffset, s_.settings.screenWidth.value_or(static_cast<WORD>(adapter.desktopWidth)));
    WriteWord(screen, kScreenHeightOffset, s_.settings.screenHeight.value_or(static_cast<WORD>(adapter.desktopHeight)));
    screen[kScreenFlagsOffset] = ScreenFlags();
    return s_.hwData;
  }

  DWORD CommandList() {
    // The command list and its three sub-blocks are created once, each sub-block's handle stored
    // in the list. Their values are refreshed from the settings on every call.
    if (!s_.commandList) {
      s_.commandList = New(Kind::CommandList, kCommandListSize);
      for (DWORD subBlock : {kSubBlockDisplayPitch, kSubBlockLineLimit, kSubBlockVideoBase})
        WriteDword(s_.objects[s_.commandList].memory.data(), SubBlockHandleOffset(subBlock),
                   New(Kind::SubBlock, kSubBlockSize));
    }
    const BYTE* list = s_.objects[s_.commandList].memory.data();
    auto subBlock = [&](DWORD number) {
      return s_.objects[ReadDword(list, SubBlockHandleOffset(number))].memory.data();
    };
    WriteWord(subBlock(kSubBlockDisplayPitch), 0, s_.settings.linePitch);
    WriteWord(subBlock(kSubBlockLineLimit), 0, s_.settings.maxLineCount);
    WriteDword(subBlock(kSubBlockVideoBase), 0, s_.settings.videoBase);
    return s_.commandList;
  }

  // The block holds kInfoValues 16:16 pointers. A zero pointer is skipped. An unmappable one makes
  // the answer 0, but every mappable one is still written.
  DWORD GetInfo(const BYTE* block) {
    bool delivered = true;
    for (int i = 0; i < kInfoValues; ++i) {
      DWORD segmented = ReadDword(block, 4 * i);
      if (!segmented) continue;
      auto* target = static_cast<BYTE*>(host::thunk16::MapSLFor(segmented, 4));
      if (target)
        WriteDword(target, 0, s_.settings.infoValues[i]);
      else
        delivered = false;
    }
    return delivered ? 1 : 0;
  }

  DWORD ClipCapture(const BYTE* block) {
    // Block layout: counter pointer at 0, rectangle array pointer at 4, capacity at 8, and an on
    // flag at 12 (zero stops the capture).
    if (!ReadDword(block, 12)) return StopCapture();
    DWORD capacity = ReadDword(block, 8);
    auto* counter = static_cast<BYTE*>(host::thunk16::MapSLFor(ReadDword(block, 0), 2));
    BYTE* rects = nullptr;
    // The array must fit in one 64 KiB segment. A capacity of 0 or past that leaves rects null, so
    // the call answers 0.
    if (capacity > 0 && capacity <= 0x10000 / kCaptureRectSize)
      rects = static_cast<BYTE*>(host::thunk16::MapSLFor(ReadDword(block, 4), capacity * kCaptureRectSize));
    // On failure the capture already running, if any, is left as it was.
    if (!counter || !rects) return 0;
    // A successful start replaces any capture already running and restarts its count at 0.
    s_.capture = {true, counter, rects, capacity, 0};
    WriteWord(counter, 0, 0);
    host::thunk16::SetBlitCaptureSink([this](const std::vector<RECT>& pieces) { StorePieces(pieces); });
    return 1;
  }

  DWORD StopCapture() {
    // Answers how many rectangles were stored, at most the capacity. Stopping when no capture is
    // on also answers 0.
    if (!s_.capture.on) return 0;
    host::thunk16::ClearBlitCaptureSink();
    DWORD stored = s_.capture.stored;
    s_.capture = {};
    return stored;
  }

  // Guards s_ and pending_ for the thunk's calls, the control interface and the capture sink's
  // thread.
  std::recursive_mutex lock_;
  State s_;
  std::vector<Primitive> pending_;  // drawn once the call that posted them lets the lock go
};

Library& TheLibrary() {
  // A function-local static, built on first use. UTInit, UTProc and the control export all share
  // it.
  static Library library;
  return library;
}

}  // namespace
}  // namespace hwpl16

extern "C" {

// The type the thunk calls it through (UTINITPROC): calling it through another is undefined.
DWORD WINAPI UTInit(host::thunk16::UT16CBPROC callbackTo32, DWORD segBuffer) {
  // The callback is only recorded for tests, never called.
  return hwpl16::TheLibrary().Initialise(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(callbackTo32)), segBuffer);
}

DWORD WINAPI UTProc(DWORD segBlock, DWORD function) { return hwpl16::TheLibrary().Proc(segBlock, function); }

// Hands tests the same instance the thunk drives, through the Control interface.
hwpl16::Control* WINAPI Hwpl16Control(void) { return &hwpl16::TheLibrary(); }

}  // extern "C"
