#pragma once
// A project window of the benchmarks, opened as File Open leaves it.
#include "app/ModelInfo.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CQuillPCDoc;
class CQuillPCView;

struct CBenchWindow
{
    CBenchWindow();
    ~CBenchWindow();
    CBenchWindow(const CBenchWindow &) = delete;
    CBenchWindow &operator=(const CBenchWindow &) = delete;

    std::unique_ptr<CQuillPCDoc> doc;
    std::unique_ptr<CQuillPCView> view;
};

// The project file at path read with the catalogue and opened through the document into a shown
// view whose viewport is 1920 x 1080, at zoom (the view's own when none); the undo history is
// based on the loaded diagram. Null, with why, when the file cannot be read or loaded.
std::unique_ptr<CBenchWindow> OpenBenchWindow(const QString &path, const std::vector<CModelInfo> &catalogue,
                                              std::optional<float> zoom, std::string *why);
