#pragma once
// The bench project opened in a view of a fixed size, as a window shows it after opening the file.
#include "support/BenchProject.h"

#include <memory>

class CQuillPCView;

// The view with the project's diagram, painted once so that every wire is routed as it is before
// anyone can edit; null when the project cannot be read.
std::unique_ptr<CQuillPCView> OpenBenchProjectView(const BenchProject &project);
