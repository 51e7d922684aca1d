// Where the run's stack began, for measuring the room StackCheck sees.
#pragma once

namespace circle {

void RecordStackTop(const void* frame);
// Bytes of stack in use between the recorded top and frame.
unsigned long StackUsedAt(const void* frame);

}  // namespace circle
