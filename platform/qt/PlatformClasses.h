// Registers the platform's own component classes with the factory; safe to call repeatedly.
#pragma once

void RegisterPlatformClasses();
