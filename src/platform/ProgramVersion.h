#pragma once
// The program's version as one line of text: the project version, followed
// by the git description of the commit when it was built from a checkout,
// e.g. "0.1 (git 503e172)". Both programs and the About box show it.

const char* ProgramVersion();
