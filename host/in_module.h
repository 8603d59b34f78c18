// The module's input-module record and the entry points of its own that it holds.
#pragma once
#include "host/host_interface.h"

namespace host {

// The one record, handed out by winampGetInModule2; the host fills in its host members.
extern In_Module inModule;

// The about box's text: three paragraphs of credits.
extern const char kAboutText[];

void Config(HWND parent);
void About(HWND parent);
void Init();
void Quit();
int InfoBox(const char* fileName, HWND parent);
int IsOurFile(const char* fileName);
void EQSet(int on, char* data, int preamp);

}  // namespace host
