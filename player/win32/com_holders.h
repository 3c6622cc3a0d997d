#pragma once
// Small owners for COM resources: an interface pointer, a BSTR and the thread's COM apartment. Each
// releases what it holds exactly once, when it goes out of scope or is reset.
#include <windows.h>
#include <ole2.h>

// Owns one reference to an interface.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  T* get() const { return pointer; }
  T* operator->() const { return pointer; }
  explicit operator bool() const { return pointer != nullptr; }

  // For out-parameters: drops the current reference and hands out the slot to fill.
  T** put() {
    reset();
    return &pointer;
  }
  void** putVoid() { return reinterpret_cast<void**>(put()); }

  // Takes over a reference the caller already owns.
  void attach(T* owned) {
    reset();
    pointer = owned;
  }
  void reset() {
    if (pointer != nullptr) {
      T* old = pointer;
      pointer = nullptr;  // cleared first: Release may re-enter code that looks at this holder
      old->Release();
    }
  }

 private:
  T* pointer = nullptr;
};

// Owns one BSTR.
class BstrHolder {
 public:
  explicit BstrHolder(const wchar_t* text) : value(SysAllocString(text)) {}
  ~BstrHolder() { SysFreeString(value); }
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  BSTR get() const { return value; }
  // SysAllocString fails only for lack of memory (or a null source).
  bool ok() const { return value != nullptr; }

 private:
  BSTR value;
};

// Joins the thread to a single-threaded apartment for the holder's lifetime. CoUninitialize is called
// only when CoInitialize succeeded (S_OK or S_FALSE), so the calls stay paired.
class ComApartment {
 public:
  ComApartment() : result(CoInitialize(nullptr)) {}
  ~ComApartment() {
    if (SUCCEEDED(result)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT result;
};
