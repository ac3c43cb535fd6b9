// What the list view and the tree view share: the object behind each window, its font,
// painting through a back buffer, rows scrolled by a vertical bar (in rows) and a
// horizontal bar (in pixels) that appear when the content does not fit, pen input on the
// bars, focus, and notifications to the parent.
#pragma once
#include <memory>
#include <optional>

#include "ce/commctrl.h"
#include "ce/windows.h"
#include "commctrl/control_state.h"
#include "controls/scrollbar.h"

namespace ce::commctrl {

class View {
 public:
  View() = default;
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  void Bind(HWND window) { window_ = window; }
  // The control's messages: the view's own first, then those every view shares, then the
  // default procedure.
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // The view's own messages; nothing when the shared handling is to run.
  virtual std::optional<LRESULT> HandleOwn(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Brings the layout up to date (calls LayOut) before painting, input or a query.
  virtual void Measure() = 0;
  // Paints the area left of and above the bars (client coordinates) into `dc`.
  virtual void Draw(HDC dc, const RECT& area) = 0;
  // A tap, or the second tap of a double tap, on the rows or the band.
  virtual void PenDown(POINT point, bool doubleTap) = 0;
  virtual void KeyDown(UINT key) = 0;
  // The font changed: measurements made with the old one are stale.
  virtual void FontChanged() {}

  // Places the bars for content of `rows` rows, `rowHeight` pixels each, `width` pixels
  // across, below a fixed band of `band` pixels (the list view's header, which scrolls
  // across but not down) and keeps the positions in range.
  void LayOut(int rows, int rowHeight, int width, int band);
  RECT RowArea() const { return rows_; }
  RECT BandArea() const { return band_; }
  int RowHeight() const { return rowHeight_; }
  int TopRow() const { return vertical_.Position(); }
  int ScrollX() const { return horizontal_.Position(); }
  // Rows that fit wholly (at least one).
  int PageRows() const;
  // The row under a client y, which may lie outside 0 .. rows - 1; the row's top y.
  int RowAt(int y) const;
  int RowTop(int row) const;
  // Scrolls as little as possible so that the row shows wholly; repaints when it moved.
  void ShowRow(int row);
  void ScrollToRow(int row);

  LRESULT Notify(NMHDR& header, UINT code) const { return commctrl::Notify(window_, header, code); }
  HFONT Font() const;
  int LineHeight() const;  // of the control's font
  int TextWidth(const std::u16string& text) const;
  void Redraw() const { InvalidateRect(window_, nullptr, FALSE); }
  bool Focused() const { return GetFocus() == window_; }
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)); }

  HWND window_ = nullptr;

 private:
  void Paint();
  bool BarPenDown(POINT point);

  HFONT font_ = nullptr;
  controls::ScrollBar vertical_{controls::ScrollBar::Orientation::kVertical};
  controls::ScrollBar horizontal_{controls::ScrollBar::Orientation::kHorizontal};
  RECT rows_{}, band_{}, verticalBar_{}, horizontalBar_{}, corner_{};
  int rowHeight_ = 1;
  controls::ScrollBar* dragging_ = nullptr;  // the bar the pen holds
};

// Hands a view class's message to the window's view, binding the view at WM_NCCREATE.
template <class T>
LRESULT HandleView(HWND window, T& view, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) view.Bind(window);
  return view.Handle(message, wParam, lParam);
}

// Registers view class T under `name`, with double taps.
template <class T>
void RegisterViewClass(LPCWSTR name) {
  RegisterStateClass(name, StateProcedure<T, HandleView<T>>, CS_DBLCLKS);
}

}  // namespace ce::commctrl
