#pragma once
// What a controller model must have for a project to move to it.
class CQuillPCView;

// Whether catalogue model nModel has every operand, numbered block and block mode the project's
// diagram uses, and every diagram its undo steps hold, so that the project and each step it can go
// back to stay whole on that model (false for a model the catalogue does not hold).
bool ModelHoldsProject(const CQuillPCView &view, int nModel);
