// A picture or sound file of any content, loaded through the kit's loaders (BMP and PNG
// pictures; WAV and MP3 sounds, decoded and timed as the headless backend does): refused, or
// loaded within the limits every data file of the game keeps, so no file can take the memory.
#include "fuzz_data_tree.h"
#include "platform/kit/kit_asset_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& root = FuzzDataTree("asset-header-fuzz");
  StartFuzzKit();
  WriteFuzzFile(root, "texture/fuzz.bmp", data, size);
  WriteFuzzFile(root, "sound/fuzz.wav", data, size);
  const int picture = LoadImageFile(L".\\texture\\fuzz.bmp", 0);
  if (picture != -1) {
    int width = 0, height = 0;
    if (QueryImageSize(picture, &width, &height) != 0) std::abort();
    if (width < 1 || height < 1 || width > KIT_MAX_PICTURE_SIDE || height > KIT_MAX_PICTURE_SIDE)
      std::abort();
    DrawImage(0, 0, picture, 1);
    PresentFrame();
    FreeGraphic(picture);
  }
  const int sound = LoadSound(L".\\sound\\fuzz.wav");
  if (sound != -1) {
    if (PlaySoundHandle(sound, KIT_PLAY_BACK) != 0) std::abort();
    ReleaseHandle(sound);
  }
  return 0;
}
