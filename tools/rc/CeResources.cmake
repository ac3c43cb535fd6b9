# ce_add_resources(<target> <script>): compiles a resource script with ce_rc when it or any
# file it uses changes, and builds the resulting source into the target, which registers
# the resources at start-up. A relative script path is taken from the calling folder.
function(ce_add_resources target script)
  get_filename_component(script_path ${script} ABSOLUTE)
  get_filename_component(script_name ${script} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ce_rc ${script_path} ${output} ${output}.d
    DEPENDS ce_rc ${script_path}
    DEPFILE ${output}.d
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
