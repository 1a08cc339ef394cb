// The kit's 3D operations (kit_3d.h).
#include "platform/kit/kit_3d.h"

int SetCameraAspectScale(float) { return 0; }
int SetCameraClipRange(float, float) { return 0; }
int SetCameraFov(float) { return 0; }
int SetCameraLookAt(KitVector3, KitVector3, KitVector3) { return 0; }
int SetTextureWrap(int, int, int) { return 0; }
int SetDepthTest(int) { return 0; }
int SetDepthWrite(int) { return 0; }
int SetCulling(int) { return 0; }
int SetLighting(int) { return 0; }
int SetDefaultLight(int) { return 0; }
int SetAmbientLight(float, float, float, float) { return 0; }
int SetFog(int) { return 0; }
int DrawTriangles3D(const KitVertex3D*, int, int, int) { return 0; }
int DrawBillboardQuad(KitVector3, float, float, float, float, float, float, float, float, int, int) { return 0; }
int LoadModelFile(const wchar_t*) { return -1; }
int FreeModel(int) { return 0; }
int SetModelPosition(int, KitVector3) { return 0; }
int SetModelScale(int, KitVector3) { return 0; }
int SetModelDepthTest(int, int) { return 0; }
int SetModelDepthWrite(int, int) { return 0; }
int DrawModel(int) { return 0; }
