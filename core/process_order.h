// The process-wide objects come up before the program entry in one fixed order, whatever order
// the linker puts their files in: the scheduler's callback list, the font registry, the
// process-wide generator, the memory manager's pool list. Each is destroyed at exit in reverse.
#pragma once

#define KX_ORDER_CALLBACKS 1000
#define KX_ORDER_FONTS 1001
#define KX_ORDER_RANDOM 1002
#define KX_ORDER_POOLS 1003
#define KX_PROCESS_OBJECT(order) __attribute__((init_priority(order)))
