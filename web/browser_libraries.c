/* The browser build links these itself: on the desktop they come from Debian's libstb and
   OpenAL Soft. The browser's OpenAL has no EFX filters and no loopback device; it does not
   announce them either, so the game never calls these stand-ins. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_vorbis.h>

#include <AL/al.h>
#include <AL/alc.h>

void alGenFilters(ALsizei n, ALuint* filters) {
    for (ALsizei i = 0; i < n; ++i) filters[i] = 0;
}
void alDeleteFilters(ALsizei n, const ALuint* filters) { (void)n; (void)filters; }
void alFilteri(ALuint filter, ALenum param, ALint value) { (void)filter; (void)param; (void)value; }
void alFilterf(ALuint filter, ALenum param, ALfloat value) { (void)filter; (void)param; (void)value; }
ALCdevice* alcLoopbackOpenDeviceSOFT(const ALCchar* name) { (void)name; return 0; }
void alcRenderSamplesSOFT(ALCdevice* device, ALCvoid* buffer, ALCsizei samples) {
    (void)device; (void)buffer; (void)samples;
}
