/*
 * Implements the COM object that stands for a capture filter and hands its property calls to a
 * simulated board. CreateFilter builds a new object for each request, but all filters of one
 * device share its board, and so its registers, descriptors and call count. Each filter's shared
 * pointer keeps the board alive for as long as the filter exists.
 */
#include "filter.h"

#include <dshow.h>

#include "com_object.h"
#include "custom_property.h"
#include "sim_world.h"

namespace qvsim {
namespace {

class Filter final : public IBaseFilter,
                     public ISpecifyPropertyPages,
                     public ICustomProperty,
                     public IQvSimBoard,
                     public QvRefCounted<Filter> {
 public:
  Filter(std::shared_ptr<Board> board, bool customProperty)
      : board_(std::move(board)), customProperty_(customProperty) {}

  // One identity: IUnknown is always the IBaseFilter base. ICustomProperty is
  // refused from every interface alike when the device has none.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IBaseFilter)
      return QvHandOut(static_cast<IBaseFilter *>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
      return QvHandOut(static_cast<ISpecifyPropertyPages *>(this), ppv);
    if (riid == IID_ICustomProperty && customProperty_)
      return QvHandOut(static_cast<ICustomProperty *>(this), ppv);
    if (riid == IID_IQvSimBoard) return QvHandOut(static_cast<IQvSimBoard *>(this), ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE GetPages(CAUUID *pages) override {
    if (!pages) return E_POINTER;
    // The count stays 0 until the array exists, so a failed allocation leaves an empty list. On
    // success the caller owns the array and frees it with CoTaskMemFree.
    pages->cElems = 0;
    pages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems) return E_OUTOFMEMORY;
    pages->pElems[0] = CLSID_QvSimBoardPage;
    pages->cElems = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Reserved() override { return E_NOTIMPL; }
  // Each call looks at the world file when that is due: a board pulled
  // fails from its next call on.
  HRESULT STDMETHODCALLTYPE SetProperty(ULONG id, LPVOID data) override {
    // Comes before Call and so outside the board's mutex, which Board::Pull takes as well.
    WatchWorld();
    return board_->Call(true, id, data);
  }
  HRESULT STDMETHODCALLTYPE GetProperty(ULONG id, LPVOID data) override {
    WatchWorld();
    return board_->Call(false, id, data);
  }

  Board *STDMETHODCALLTYPE SimBoard() override { return board_.get(); }

 private:
  std::shared_ptr<Board> board_;
  bool customProperty_;
};

}  // namespace

HRESULT CreateFilter(const std::shared_ptr<SimDevice> &device, REFIID riid, void **ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  Filter *filter = new Filter(device->board, device->desc.customProperty);
  HRESULT hr = filter->QueryInterface(riid, ppv);
  // Drops the creation reference. After a successful query the caller holds the only one left;
  // after a refused query, such as ICustomProperty on a device without it, this destroys the
  // filter and *ppv stays null.
  filter->Release();
  return hr;
}

}  // namespace qvsim
