#pragma once

// The script classes of the cached query (TfrBDEQueryCache: its update
// statements, Append, Insert, Post, ApplyUpdates, CommitUpdates,
// CancelUpdates, ExecSQL, InitModifySQL, InitInsertSQL) and of the code
// panels (TfrCsPanelCode and the panels that share its members).
void RegisterQueryCacheScriptClasses();
