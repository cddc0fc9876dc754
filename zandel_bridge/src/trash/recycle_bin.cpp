/*
 * Puts a file into the Windows Recycle Bin with one shell delete, and tells whether a given pair
 * of paths has the form of a recycled file and its record. take() attaches a DeleteWatcher to the
 * operation; the shell calls it back during PerformOperations, and its fields then help decide
 * between success and failure. recordOf() derives the record's path both for the result of take()
 * and for the check in isOwnPlace(), so the two agree. canTake() is a separate question whose
 * answer is kept per volume, and take() does not consult it.
 */
#ifdef _WIN32

// The recycle-or-fail flag of the shell's file operation came with Windows 8.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif

#include "trash/recycle_bin.h"

#include <windows.h>

#include <shellapi.h>
#include <shobjidl.h>

#include <cwctype>

#include "trash/file_ops.h"

namespace zandel::engine::trash {
namespace {

constexpr const char* kNotTaken = "not taken";

// Lets a unique_ptr hold one COM reference and give it back with Release instead of delete.
template <typename T>
struct ComRelease {
  void operator()(T* object) const {
    if (object) object->Release();
  }
};
template <typename T>
using ComPtr = std::unique_ptr<T, ComRelease<T>>;

// Every successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize on the same
// thread, so this is meant as a local variable and cannot be copied.
class ComApartment {
 public:
  ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    // RPC_E_CHANGED_MODE is a failure code: that call added nothing to the thread's apartment
    // count, so nothing may be taken off it.
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  // A thread already in another apartment can still use the shell.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// Watches the one delete: refuses it when the shell would not recycle, and
// learns where the recycled file went.
class DeleteWatcher : public IFileOperationProgressSink {
 public:
  bool refused = false;
  // Starts as a failure, so an operation that ends without reaching PostDeleteItem does not pass
  // for a success.
  HRESULT result = E_FAIL;
  std::wstring recycledPath;

  IFACEMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IFileOperationProgressSink) {
      *object = static_cast<IFileOperationProgressSink*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the stack for the length of one operation.
  IFACEMETHODIMP_(ULONG) AddRef() override { return 2; }
  IFACEMETHODIMP_(ULONG) Release() override { return 1; }

  // Runs before the item is deleted; returning E_ABORT here is what keeps a permanent delete from
  // starting.
  IFACEMETHODIMP PreDeleteItem(DWORD flags, IShellItem*) override {
    if ((flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) == 0) {
      refused = true;
      return E_ABORT;
    }
    return S_OK;
  }
  IFACEMETHODIMP PostDeleteItem(DWORD, IShellItem*, HRESULT outcome, IShellItem* created) override {
    result = outcome;
    if (created) {
      // The shell allocates this string and leaves it to the caller to free with CoTaskMemFree.
      PWSTR name = nullptr;
      if (SUCCEEDED(created->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
        recycledPath = name;
        ::CoTaskMemFree(name);
      }
    }
    return S_OK;
  }

  IFACEMETHODIMP StartOperations() override { return S_OK; }
  IFACEMETHODIMP FinishOperations(HRESULT) override { return S_OK; }
  IFACEMETHODIMP PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
  IFACEMETHODIMP PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
  IFACEMETHODIMP PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override { return S_OK; }
  IFACEMETHODIMP PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
  IFACEMETHODIMP PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
    return S_OK;
  }
  IFACEMETHODIMP UpdateProgress(UINT, UINT) override { return S_OK; }
  IFACEMETHODIMP ResetTimer() override { return S_OK; }
  IFACEMETHODIMP PauseTimer() override { return S_OK; }
  IFACEMETHODIMP ResumeTimer() override { return S_OK; }
};

// The bin keeps a recycled "$Rxxxxxx.ext" beside its record "$Ixxxxxx.ext".
fs::path recordOf(const fs::path& recycled) {
  // "$RAB12CD.jpg" becomes "$IAB12CD.jpg" in the same folder; a name without the "$R" prefix comes
  // back unchanged.
  std::wstring name = recycled.filename().wstring();
  if (name.size() > 2 && name[0] == L'$' && (name[1] == L'R' || name[1] == L'r')) name[1] = L'I';
  return recycled.parent_path() / name;
}

std::wstring lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

}  // namespace

bool RecycleBin::isOwnPlace(const SystemTrashItem& item) {
  try {
    const fs::path& recycled = item.trashedFile;
    if (!isPlainAbsolutePath(recycled) || !isPlainAbsolutePath(item.infoFile)) return false;
    const std::wstring name = recycled.filename().wstring();
    if (name.size() < 3 || name[0] != L'$' || (name[1] != L'R' && name[1] != L'r')) return false;
    // The record must be the very one derived from the file, so a genuine recycled file cannot be
    // paired with some other path. Case is ignored on both sides.
    if (lowered(item.infoFile.wstring()) != lowered(recordOf(recycled).wstring())) return false;
    const fs::path bin = recycled.parent_path().parent_path();
    if (lowered(bin.filename().wstring()) != L"$recycle.bin") return false;
    const auto root = volumeRootOf(bin);
    return root && lowered(root->wstring()) == lowered((bin.parent_path() / L"").wstring());
  } catch (...) {
    return false;
  }
}

bool RecycleBin::canTake(const fs::path& file) {
  try {
    if (!isPlainFile(file)) return false;
    const auto root = volumeRootOf(file);
    if (!root) return false;
    const std::wstring key = lowered(root->wstring());
    // Held across the shell query too, so two threads asking about the same new volume do not both
    // query it. A negative answer is kept like a positive one.
    std::lock_guard lock(cacheMutex_);
    if (auto known = answerByVolume_.find(key); known != answerByVolume_.end()) return known->second;
    // Fixed volumes carry a bin; removable and network volumes delete for good.
    SHQUERYRBINFO info{};
    // SHQueryRecycleBinW reads the structure's size from this field, so it has to be set before
    // the call.
    info.cbSize = sizeof info;
    const bool answer =
        ::GetDriveTypeW(root->c_str()) == DRIVE_FIXED && SUCCEEDED(::SHQueryRecycleBinW(root->c_str(), &info));
    answerByVolume_[key] = answer;
    return answer;
  } catch (...) {
    return false;
  }
}

Fallible<SystemTrashItem> RecycleBin::take(const fs::path& file, const BeforeMove& beforeMove) {
  using Result = Fallible<SystemTrashItem>;
  // The bin names its copy only once it holds it.
  if (beforeMove) {
    if (auto noted = beforeMove(SystemTrashItem{}); !noted.ok()) return Result::failure(noted.error());
  }
  // Declared before the COM pointers so that it is destroyed after them: the operation and the
  // item must be released before CoUninitialize.
  ComApartment apartment;
  if (!apartment.usable()) return Result::failure(kNotTaken);
  IFileOperation* rawOperation = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&rawOperation)))) {
    return Result::failure(kNotTaken);
  }
  ComPtr<IFileOperation> operation(rawOperation);
  // With FOF_NO_UI no dialog can warn of a permanent delete, so the watcher's PreDeleteItem has to
  // catch that case.
  if (FAILED(operation->SetOperationFlags(FOF_ALLOWUNDO | FOF_NO_UI | FOFX_RECYCLEONDELETE | FOFX_EARLYFAILURE))) {
    return Result::failure(kNotTaken);
  }
  IShellItem* rawItem = nullptr;
  if (FAILED(::SHCreateItemFromParsingName(file.c_str(), nullptr, IID_PPV_ARGS(&rawItem)))) {
    return Result::failure(kNotTaken);
  }
  ComPtr<IShellItem> item(rawItem);
  DeleteWatcher watcher;
  DWORD cookie = 0;
  if (FAILED(operation->Advise(&watcher, &cookie))) return Result::failure(kNotTaken);
  // DeleteItem only queues the delete. PerformOperations carries it out and calls the watcher
  // before it returns, so the watcher's fields are read after it.
  HRESULT performed = operation->DeleteItem(item.get(), nullptr);
  if (SUCCEEDED(performed)) performed = operation->PerformOperations();
  // Unanswered, `aborted` stays false and the watcher's own answer decides; an advice not taken back ends with
  // the operation.
  BOOL aborted = FALSE;
  (void)operation->GetAnyOperationsAborted(&aborted);
  (void)operation->Unadvise(cookie);
  // PerformOperations can return success for an operation that was aborted, so its result alone
  // does not prove that the file was recycled.
  if (FAILED(performed) || aborted || watcher.refused || FAILED(watcher.result) || watcher.recycledPath.empty()) {
    return Result::failure(kNotTaken);
  }
  const fs::path recycled(watcher.recycledPath);
  return SystemTrashItem{recycled, recordOf(recycled)};
}

}  // namespace zandel::engine::trash

#endif  // _WIN32
