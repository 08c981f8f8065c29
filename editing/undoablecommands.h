#pragma once
// The project commands that change pictures or many pairs at once, each done
// through the project's history (History::Do) as one step. On a failure the
// project is left as it was (the vector file: with the complete records
// read, which are recorded) and the error is thrown on.

#include <string>
#include <vector>

#include "engine/progress.h"
#include "model/memorystream.h"
#include "model/project.h"
#include "model/projectedits.h"

namespace zeltra {

enum class Turn { Clockwise, CounterClockwise, Horizontally, Vertically };

// Rotates or flips both pictures and every pair. Without pictures: nothing,
// and nothing is recorded.
void TurnProject(Project& project, Turn turn);

// Reads a vector file into the head of the list (LoadVectorFile). Returns
// the number of pairs added.
int LoadPairsFromFile(Project& project, const std::string& path);

// Puts `pairs` (the list's head first) at the head of the list, as one
// step named `name`; returns how many.
int AddPairs(Project& project, std::vector<PairValues> pairs,
             std::string name = edit_names::kLoadVectors);

// Warps the start picture into the end picture.
void WarpProject(Project& project, const ProgressFn& progress);

// Records a warp that has already written the end picture (a warp run on
// another thread), given the end picture as it was before it: the picture
// before is put back and the history does the change, as for every edit.
void RecordWarp(Project& project, MemoryStream endBefore);

// Makes `warped` (a warp of the project's pictures computed on a copy) the
// project's end picture, as one step that can be undone.
// `alpha`: the warped picture's alpha picture (null: opaque).
void ApplyWarp(Project& project, MemoryStream warped,
               std::unique_ptr<MemoryStream> alpha = nullptr);

// Makes the pictures of `staged` (a bare project whose SetStartImage took the
// picture read from `file`) the project's start and end picture; the
// editor sets Mode (PairEditor::ImagesLoaded).
void ReplacePictures(Project& project, Project&& staged, const std::string& file);

// Makes a picture just read from `file` the end picture, taken as
// SetEndImage takes it.
// `alpha`: the loaded picture's alpha picture (null: opaque), widened alike.
void ReplaceEndPicture(Project& project, MemoryStream loaded, const std::string& file,
                       std::unique_ptr<MemoryStream> alpha = nullptr);

// Makes `aligned` (the end picture laid by its face onto the start
// picture's face, at the project's size) the end picture, as one step that
// can be undone; it keeps its file's name. `alpha`: its alpha picture (null:
// opaque).
void AlignEndPicture(Project& project, MemoryStream aligned,
                     std::unique_ptr<MemoryStream> alpha = nullptr);

}  // namespace zeltra
