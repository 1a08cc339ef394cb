/*
 * Moves a window by shifting right and bottom first, while the old left and top are still there to
 * measure from.
 */
#include "online/chat_presentation.h"

void CQMRUIWindow::SetPosition(CUIPoint p) {
  rect.right += p.x - rect.left;
  rect.bottom += p.y - rect.top;
  rect.left = p.x;
  rect.top = p.y;
}
