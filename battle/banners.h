// Side banners: one typed line per side at the top of the screen.
#pragma once

#include <string>

void ShowSideBanner(std::wstring text, int side);  // queues the text in the side's banner
void ClearSideBanner(int side);
bool IsAnySideBannerActive();
void UpdateSideBanners();
