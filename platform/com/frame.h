#pragma once

// The messages two sides exchange, and their frames: what a connection
// needs of the wire.
#include "platform/com/frame_codec.h"
#include "platform/com/messages.h"
#include "platform/com/object_reference.h"
#include "platform/com/value_format.h"
#include "platform/com/wire_format.h"
