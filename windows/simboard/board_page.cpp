// The driver's own property page: the board's summary lines (chip number,
// configuration word, EEPROM, GPIO registers) as static texts with ids from
// 100 down the page, in a child dialog built from an in-memory template.
// Nothing on it can change, so it is never dirty and Apply has nothing to do.
#include <olectl.h>

#include <string>
#include <vector>

#include "com_object.h"
#include "filter.h"
#include "property_page.h"
#include "simboard.h"

namespace qvsim {
namespace {

const int kFirstTextId = 100;
const short kPageWidth = 200, kLineHeight = 10, kMargin = 7;  // dialog units
const wchar_t kPageTitle[] = L"Board";

// A DLGTEMPLATE with one static per line, laid out as the resource compiler
// would: WORD-aligned header and strings, DWORD-aligned items.
class PageTemplate {
 public:
  explicit PageTemplate(const std::vector<std::string> &lines) {
    DLGTEMPLATE head = {};
    head.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
    head.cdit = (WORD)lines.size();
    head.cx = kPageWidth;
    head.cy = (short)(2 * kMargin + kLineHeight * (short)lines.size());
    Append(&head, sizeof head);
    Word(0);  // no menu
    Word(0);  // default class
    Word(0);  // no title
    Word(8);  // point size
    Text("MS Shell Dlg");
    for (size_t i = 0; i < lines.size(); ++i) {
      Align(4);
      DLGITEMTEMPLATE item = {};
      item.style = WS_CHILD | WS_VISIBLE | SS_LEFT;
      item.x = kMargin;
      item.y = (short)(kMargin + kLineHeight * (short)i);
      item.cx = kPageWidth - 2 * kMargin;
      item.cy = 8;
      item.id = (WORD)(kFirstTextId + i);
      Append(&item, sizeof item);
      Word(0xFFFF);
      Word(0x0082);  // STATIC
      Text(lines[i]);
      Word(0);  // no creation data
    }
  }
  const DLGTEMPLATE *get() const { return reinterpret_cast<const DLGTEMPLATE *>(bytes_.data()); }

 private:
  void Append(const void *p, size_t n) {
    const BYTE *b = static_cast<const BYTE *>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Word(WORD w) { Append(&w, sizeof w); }
  void Align(size_t n) {
    while (bytes_.size() % n) bytes_.push_back(0);
  }
  void Text(const std::string &utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    Append(wide.c_str(), wide.size() * sizeof(wchar_t));
  }
  std::vector<BYTE> bytes_;
};

INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

class BoardPage final : public IPropertyPage, public QvRefCounted<BoardPage> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IPropertyPage) return QvHandOut(this, ppv);
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }

  HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite *site) override {
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL) override {
    if (window_) return E_UNEXPECTED;
    if (lines_.empty()) return E_UNEXPECTED;
    PageTemplate page(lines_);
    window_ = CreateDialogIndirectParamW(ThisModule(), page.get(), parent, PageProc, 0);
    if (!window_) return E_OUTOFMEMORY;
    if (rect) Move(rect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Deactivate() override {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO *info) override {
    if (!info) return E_POINTER;
    info->cb = sizeof *info;
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof kPageTitle));
    if (!info->pszTitle) return E_OUTOFMEMORY;
    memcpy(info->pszTitle, kPageTitle, sizeof kPageTitle);
    // The frame sizes itself to the page, in pixels of the dialog font.
    LONG units = GetDialogBaseUnits();
    int lines = lines_.empty() ? 5 : (int)lines_.size();
    info->size.cx = MulDiv(kPageWidth, LOWORD(units), 4);
    info->size.cy = MulDiv(2 * kMargin + kLineHeight * lines, HIWORD(units), 8);
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  // The lines are read when the objects are set: the page shows the board as
  // it was when the frame opened.
  HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown **objects) override {
    lines_.clear();
    if (count == 0) return S_OK;
    if (!objects) return E_POINTER;
    return DescribePropertyPage(CLSID_QvSimBoardPage, objects[0], &lines_);
  }
  HRESULT STDMETHODCALLTYPE Show(UINT show) override {
    if (!window_) return E_UNEXPECTED;
    ShowWindow(window_, show);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override {
    if (!rect) return E_POINTER;
    if (!window_) return E_UNEXPECTED;
    MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
               TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsPageDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Apply() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG *) override { return S_FALSE; }

  ~BoardPage() {
    Deactivate();
    if (site_) site_->Release();
  }

 private:
  IPropertyPageSite *site_ = nullptr;
  HWND window_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace

HRESULT CreateBoardPage(REFIID riid, void **ppv) {
  BoardPage *page = new BoardPage();
  HRESULT hr = page->QueryInterface(riid, ppv);
  page->Release();
  return hr;
}

}  // namespace qvsim
