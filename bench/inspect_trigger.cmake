# Trigger -> output word of a running station that inspects (see bench/inspect_station.sh).
add_executable(inspect_trigger_probe inspect_trigger_probe.cpp)
