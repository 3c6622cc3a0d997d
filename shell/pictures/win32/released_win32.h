#pragma once
// Released<I>: one COM interface pointer, released at the end of its scope whatever step a call sequence
// stopped at. Out() hands its address to the call that fills it.
template <class Interface>
struct Released {
  Interface* pointer = nullptr;
  ~Released() {
    if (pointer) pointer->Release();
  }
  Interface** Out() { return &pointer; }
  Interface* operator->() const { return pointer; }
};
