#pragma once

// The member screens: the member list "203", the levels "204", a new member "305" and a
// recharge in free mode "306".
void RegisterMemberScreens();
