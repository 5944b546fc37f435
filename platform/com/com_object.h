// Reference counting shared by the stand-in's COM objects (platform/com and
// the simulated driver): each object is born with one reference, owned by its
// creator, and deletes itself at its last Release. A process-wide count of
// live objects lets tests prove that nothing leaks (com_debug.h).
#pragma once

#include <atomic>

#include <unknwn.h>

inline std::atomic<long> g_qvLiveComObjects{0};

template <class Derived>
class QvRefCounted {
 protected:
  QvRefCounted() { ++g_qvLiveComObjects; }
  ~QvRefCounted() { --g_qvLiveComObjects; }
  ULONG AddRefImpl() { return ++refs_; }
  ULONG ReleaseImpl() {
    ULONG n = --refs_;
    if (n == 0) delete static_cast<Derived *>(this);
    return n;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// Hands out `p` with a new reference: the tail of every QueryInterface hit.
template <class T>
HRESULT QvHandOut(T *p, void **ppv) {
  p->AddRef();
  *ppv = p;
  return S_OK;
}
