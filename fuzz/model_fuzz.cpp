// A model file (the kit's mesh format) of any content, loaded and drawn through the kit as the
// battle loads and draws its model: refused, or read into a mesh that writes back to the same
// bytes and draws (vertices anywhere, however far or degenerate) without fault.
#include "fuzz_data_tree.h"
#include "platform/kit/kit_3d.h"
#include "platform/kit/kit_model_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& root = FuzzDataTree("model-fuzz");
  StartFuzzKit();
  WriteFuzzFile(root, "model/fuzz.mv1", data, size);
  KitModelMesh mesh;
  const bool decodes = DecodeKitModel(data, size, mesh);
  const int model = LoadModelFile(L".\\model\\fuzz.mv1");
  if ((model != -1) != decodes) std::abort();
  if (model == -1) return 0;
  const std::vector<uint8_t> written = EncodeKitModel(mesh);
  if (written.size() != size || std::memcmp(written.data(), data, size) != 0) std::abort();
  // The battle's camera, and the model where the battle puts its shadows.
  SetCameraClipRange(50.0f, 10000.0f);
  SetCameraFov(0.3490659f);
  SetCameraLookAt(KitVector3{-940.0f, 200.0f, -342.0f}, KitVector3{0.0f, 100.0f, 0.0f});
  SetModelPosition(model, KitVector3{-350.0f, 0.0f, 0.0f});
  SetModelScale(model, KitVector3{120.0f, 1.0f, 60.0f});
  DrawModel(model);
  PresentFrame();
  FreeModel(model);
  return 0;
}
