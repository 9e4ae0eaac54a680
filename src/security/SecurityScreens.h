#pragma once

// The screens of operators and the log: password change "102", operators "103", the
// operation log "105".
void RegisterSecurityScreens();
