// Clock commands: the seconds the engine may spend on its next move.
#pragma once

void levelCommand(const char* line);
void timeCommand(const char* line);
void otimCommand(const char* line);
